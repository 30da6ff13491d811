// The sensor thread's turn in real time, over 60 turns, against its floor:
// the one step a turn must take when nothing is due, a TalvexTime::wait of
// one second on a GThread, run beside it in the same process. A turn is
// timed from the start of one wait to the start of the next.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "DeviceRoot.h"
#include "GThread.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "TalvexTime.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

const size_t kTurns = 60;

// The poll that sees a turn start wakes a little late now and then, which
// moves one turn's time into the next: the 10th and 90th percentiles show
// the turns without those few.
struct TurnFigures {
    double dMin, dP10, dMedian, dP90, dMax;
};

TurnFigures figuresOf(const std::vector<Clock::time_point>& p_vecStarts) {
    std::vector<double> vecTurns;
    for (size_t i = 1; i < p_vecStarts.size(); ++i)
        vecTurns.push_back(
            std::chrono::duration<double>(p_vecStarts[i] - p_vecStarts[i - 1]).count());
    std::sort(vecTurns.begin(), vecTurns.end());
    const size_t nCount = vecTurns.size();
    return {vecTurns.front(), vecTurns[nCount / 10], vecTurns[nCount / 2],
            vecTurns[nCount * 9 / 10], vecTurns.back()};
}

void BM_SensorThreadTurn(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    isp_sim::reset();
    host_sim::setClock(12, 0);
    ISensorController objCtrl;
    std::vector<Clock::time_point> vecFloor;
    std::atomic<long> nFloorWaits{0};
    for (auto _ : p_objState) {
        host_sim::setTimeScale(0);
        objCtrl.init(sampleModule());
        host_sim::setTimeScale(1);
        GThread objFloor(
            [&] {
                ++nFloorWaits;
                if (vecFloor.size() <= kTurns) vecFloor.push_back(Clock::now());
                TalvexTime::wait(TalvexTime(1, 0));
            },
            "FloorThread", GThread::emptyFun, GThread::emptyFun);
        objFloor.start();
        // Every wait counts; the sensor thread's are those the floor did not make.
        // The floor counts its own just before it waits, so the difference can
        // only lag one behind, never run ahead.
        std::vector<Clock::time_point> vecModule;
        long nSeen = (long)host_sim::waitCount() - nFloorWaits.load();
        while (vecModule.size() <= kTurns) {
            const long nNow = (long)host_sim::waitCount() - nFloorWaits.load();
            if (nNow > nSeen) {
                vecModule.push_back(Clock::now());
                nSeen = nNow;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        objFloor.stop();
        objCtrl.uinit();
        const TurnFigures stModule = figuresOf(vecModule);
        const TurnFigures stFloor = figuresOf(vecFloor);
        p_objState.SetIterationTime(
            std::chrono::duration<double>(vecModule.back() - vecModule.front()).count());
        p_objState.counters["turn_min_s"] = stModule.dMin;
        p_objState.counters["turn_p10_s"] = stModule.dP10;
        p_objState.counters["turn_median_s"] = stModule.dMedian;
        p_objState.counters["turn_p90_s"] = stModule.dP90;
        p_objState.counters["turn_max_s"] = stModule.dMax;
        p_objState.counters["floor_median_s"] = stFloor.dMedian;
        p_objState.counters["floor_max_s"] = stFloor.dMax;
        p_objState.counters["ratio"] = stModule.dMedian / stFloor.dMedian;
    }
}
BENCHMARK(BM_SensorThreadTurn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
