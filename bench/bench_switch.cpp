// Scheme switching: what one switch costs, and how long after a window opens
// its scheme reaches the ISP when the sensor thread runs in real time, also
// with hosts calling the module back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ControllerPeer.h"
#include "DeviceRoot.h"
#include "GThread.h"
#include "TalvexTime.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "host_sim.h"
#include "ia_ctrl.h"
#include "isp_sim.h"

namespace {

// Keys of the layout that doIaCmd sends to the ISP under their own number.
std::vector<u32> plainKeys(ISensorController& p_objCtrl) {
    ISensorControllerPeer objPeer(p_objCtrl);
    std::vector<u32> vecKeys;
    for (u32 i = 0; i < objPeer.keyValSum(); ++i) {
        u32 nKey = objPeer.factory()[i].key;
        keycmd stRow{};
        if (-1 != p_objCtrl.findFromKeyCmdMap(objPeer.keyCmdMap(), nKey, stRow) &&
            stRow.func == &ISensorController::doIaCmd && stRow.ia_cmd == nKey)
            vecKeys.push_back(nKey);
    }
    return vecKeys;
}

// Scheme 0 before noon, scheme 1 after it; scheme 1 differs from 0 in p_nDiffer keys.
void arrangeSchemes(ISensorController& p_objCtrl, const std::vector<u32>& p_vecKeys,
                    size_t p_nDiffer) {
    const u32 kWindows[2][5] = {{1, 0, 0, 12, 0}, {1, 12, 0, 24, 0}};
    p_objCtrl.setParamMode(0);
    for (int nScheme = 0; nScheme < 2; ++nScheme) {
        p_objCtrl.setParamScheme(nScheme);
        for (u32 nPlace = 0; nPlace < 5; ++nPlace)
            p_objCtrl.setParameter((int)(KEY_SCHEME_ENABLE + nPlace),
                                   (int)kWindows[nScheme][nPlace], true);
    }
    for (size_t i = 0; i < p_nDiffer && i < p_vecKeys.size(); ++i) {
        int nValue = 0;
        p_objCtrl.getParameter((int)p_vecKeys[i], nValue);
        p_objCtrl.setParameter((int)p_vecKeys[i], nValue + 1, true);
    }
    p_objCtrl.setParamScheme(0);
    p_objCtrl.setParamMode(1);
}

// One switch between two rows that differ in Arg(0) keys, waits instant.
void BM_SwitchTo(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    host_sim::setTimeScale(0);
    host_sim::setClock(11, 0);
    isp_sim::reset();
    ISensorController objCtrl;
    objCtrl.init(sampleModule());
    ISensorControllerPeer(objCtrl).thread()->stop();
    std::vector<u32> vecKeys = plainKeys(objCtrl);
    arrangeSchemes(objCtrl, vecKeys, (size_t)p_objState.range(0));
    int nTo = 1;
    for (auto _ : p_objState) {
        objCtrl.switch_to(nTo);
        nTo = 1 - nTo;
        p_objState.PauseTiming();
        isp_sim::clearCalls();
        p_objState.ResumeTiming();
    }
    p_objState.counters["keys"] = (double)std::min((size_t)p_objState.range(0), vecKeys.size());
    objCtrl.uinit();
}
BENCHMARK(BM_SwitchTo)->Arg(0)->Arg(1)->Arg(8)->Arg(100)->Unit(benchmark::kMicrosecond);

// Hosts that call the module back to back, as a polling web page does: none,
// one asking for the UI style, or that one and another setting a pair as text.
class BusyHosts {
  public:
    BusyHosts(ISensorController& p_objCtrl, int p_nHosts) {
        if (p_nHosts < 1) return;
        m_vecThreads.emplace_back([this, &p_objCtrl] {
            while (!m_bStop.load()) benchmark::DoNotOptimize(p_objCtrl.getUIStyleFile());
        });
        if (p_nHosts < 2) return;
        m_vecThreads.emplace_back([this, &p_objCtrl] {
            for (unsigned n = 0; !m_bStop.load(); ++n) {
                p_objCtrl.setParameters("(34," + std::to_string(n % 100) + ")", true);
                if (0 == n % 1024) isp_sim::clearCalls();
            }
        });
    }
    ~BusyHosts() {
        m_bStop.store(true);
        for (std::thread& objThread : m_vecThreads) objThread.join();
    }

  private:
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_vecThreads;
};

// Real waits: from the clock entering scheme 1's window to the ISP holding
// scheme 1's value, the window opening at a random point of the turn's
// one-second sleep, with Arg(0) busy hosts. The floor is that sleep, timed in
// the same run; the figure is the slowest of the runs.
void BM_WindowStartToScheme(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    host_sim::setClock(11, 0);
    isp_sim::reset();
    ISensorController objCtrl;
    objCtrl.init(sampleModule());
    std::vector<u32> vecKeys = plainKeys(objCtrl);
    // The busy setter writes key 34; the marker is another key.
    vecKeys.erase(std::remove(vecKeys.begin(), vecKeys.end(), 34u), vecKeys.end());
    arrangeSchemes(objCtrl, vecKeys, 1);
    const u32 nMarker = vecKeys.at(0);
    int nValue0 = 0;
    objCtrl.getParameter((int)nMarker, nValue0);
    const auto tFloor = std::chrono::steady_clock::now();
    TalvexTime::wait(TalvexTime(1, 0));
    const double dFloor =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tFloor).count();
    auto waitFor = [&](u32 p_nValue) {
        while (isp_sim::value(nMarker) != p_nValue)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    BusyHosts objHosts(objCtrl, (int)p_objState.range(0));
    std::mt19937 objRandom(11);
    double dMax = 0.0;
    for (auto _ : p_objState) {
        std::this_thread::sleep_for(std::chrono::milliseconds(objRandom() % 1000));
        auto tStart = std::chrono::steady_clock::now();
        host_sim::setClock(12, 0);
        waitFor((u32)nValue0 + 1);
        double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        p_objState.SetIterationTime(dSeconds);
        dMax = std::max(dMax, dSeconds);
        host_sim::setClock(11, 0);
        waitFor((u32)nValue0);
    }
    p_objState.counters["max_s"] = dMax;
    p_objState.counters["floor_s"] = dFloor;
    p_objState.counters["ratio"] = dMax / dFloor;
    objCtrl.uinit();
}
BENCHMARK(BM_WindowStartToScheme)
    ->ArgName("hosts")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
