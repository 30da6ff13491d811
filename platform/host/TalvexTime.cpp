#include "TalvexTime.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "SimHooks.h"

namespace {

// Keeps the conversion to a duration defined for absurd spans (about 31 years).
const double kMaxWaitUsec = 1e15;

}  // namespace

void TalvexTime::wait(const TalvexTime& p_objSpan) {
    const double dScale = host_sim::hooks::noteWait();
    if (dScale <= 0) return;
    const double dUsec =
        (static_cast<double>(p_objSpan.sec()) * 1e6 + static_cast<double>(p_objSpan.usec())) *
        dScale;
    if (dUsec <= 0) return;
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<int64_t>(std::min(dUsec, kMaxWaitUsec))));
}

DeviceTime TXDeviceTime::getCurrentTime() {
    int nHour = 0, nMinute = 0, nSecond = 0;
    if (host_sim::hooks::fixedClock(nHour, nMinute, nSecond))
        return DeviceTime{2024,
                          1,
                          1,
                          1,
                          static_cast<uint16_t>(nHour),
                          static_cast<uint16_t>(nMinute),
                          static_cast<uint16_t>(nSecond),
                          0};
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tmNow;
    localtime_r(&ts.tv_sec, &tmNow);
    return DeviceTime{
        static_cast<uint16_t>(tmNow.tm_year + 1900), static_cast<uint16_t>(tmNow.tm_mon + 1),
        static_cast<uint16_t>(tmNow.tm_mday),        static_cast<uint16_t>(tmNow.tm_wday),
        static_cast<uint16_t>(tmNow.tm_hour),        static_cast<uint16_t>(tmNow.tm_min),
        static_cast<uint16_t>(tmNow.tm_sec),         static_cast<uint16_t>(ts.tv_nsec / 1000000)};
}
