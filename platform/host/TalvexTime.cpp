#include "TalvexTime.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "SimHooks.h"

namespace {

// Keeps the conversion to a duration defined for absurd spans (about 31 years).
const double kMaxWaitUsec = 1e15;
const double kSliceUsec = 20000;

}  // namespace

void TalvexTime::wait(const TalvexTime& p_objSpan) {
    double dScale = host_sim::hooks::noteWait();
    // The span still to wait, in simulated microseconds.
    double dLeft =
        std::min(static_cast<double>(p_objSpan.sec()) * 1e6 + static_cast<double>(p_objSpan.usec()),
                 kMaxWaitUsec);
    // Sleeps in slices, so that a new scale (instant, at the end of a run)
    // takes hold within one slice even in a wait already under way.
    while (dScale > 0 && dLeft > 0) {
        const double dSlice = std::min(dLeft * dScale, kSliceUsec);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(dSlice)));
        dLeft -= dSlice / dScale;
        dScale = host_sim::hooks::timeScale();
    }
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
