#include "TalvexTime.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "HostWait.h"
#include "SimHooks.h"
#include "host_sim.h"

namespace {

// Keeps the deadline within the clock's range for absurd spans (about 31 years).
const double kMaxWaitUsec = 1e15;

std::mutex g_mtxWait;
std::condition_variable g_cvWait;
// Counts wakeAll calls: a new time scale, a reset or a GThread stopping.
uint64_t g_nScaleEpoch = 0;
thread_local const std::atomic<bool>* t_pStop = nullptr;

bool stopAsked() { return t_pStop && t_pStop->load(); }

std::chrono::steady_clock::duration realSpan(double p_dUsec) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::micro>(std::min(p_dUsec, kMaxWaitUsec)));
}

}  // namespace

void host_wait::wakeAll() {
    {
        std::lock_guard<std::mutex> lock(g_mtxWait);
        ++g_nScaleEpoch;
    }
    g_cvWait.notify_all();
}

void host_wait::setThreadStop(const std::atomic<bool>* p_pStop) { t_pStop = p_pStop; }

// To an absolute deadline, so that the wait does not grow by a wake-up's
// latency per slice; a new scale moves the deadline for the part still to wait.
void TalvexTime::wait(const TalvexTime& p_objSpan) {
    // The span still to wait, in simulated microseconds.
    double dLeft =
        std::min(static_cast<double>(p_objSpan.sec()) * 1e6 + static_cast<double>(p_objSpan.usec()),
                 kMaxWaitUsec);
    std::unique_lock<std::mutex> lock(g_mtxWait);
    // Taken before the scale is read, so that a scale set in between still wakes the wait.
    uint64_t nEpoch = g_nScaleEpoch;
    lock.unlock();
    double dScale = host_sim::hooks::noteWait();
    lock.lock();
    auto tFrom = std::chrono::steady_clock::now();
    while (dScale > 0 && dLeft > 0 && !stopAsked()) {
        const bool bWoken = g_cvWait.wait_until(lock, tFrom + realSpan(dLeft * dScale), [&] {
            return g_nScaleEpoch != nEpoch || stopAsked();
        });
        if (!bWoken || stopAsked()) return;
        const auto tNow = std::chrono::steady_clock::now();
        dLeft -= std::chrono::duration<double, std::micro>(tNow - tFrom).count() / dScale;
        tFrom = tNow;
        nEpoch = g_nScaleEpoch;
        lock.unlock();
        dScale = host_sim::hooks::timeScale();
        lock.lock();
    }
}

DeviceTime TXDeviceTime::getCurrentTime() {
    int nHour = 0, nMinute = 0, nSecond = 0;
    if (host_sim::fixedClock(nHour, nMinute, nSecond))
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
