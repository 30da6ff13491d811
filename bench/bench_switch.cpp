// Scheme switching: what one switch costs, and how long after a window opens
// its scheme reaches the ISP when the sensor thread runs in real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "ControllerPeer.h"
#include "DeviceRoot.h"
#include "GThread.h"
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

bool ispHolds(u32 p_nCmd, u32 p_nValue) {
    std::vector<isp_sim::Call> vecCalls = isp_sim::calls();
    return std::any_of(vecCalls.begin(), vecCalls.end(), [&](const isp_sim::Call& c) {
        return c.cmd == p_nCmd && IA_CMD_OPT_SET == c.opt && !c.words.empty() &&
               c.words[0] == p_nValue;
    });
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

// Real waits: from the clock entering scheme 1's window to scheme 1's first
// ISP call. The turn sleeps a second, so this is up to a second.
void BM_WindowStartToFirstIspCall(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    host_sim::setClock(11, 0);
    isp_sim::reset();
    ISensorController objCtrl;
    objCtrl.init(sampleModule());
    std::vector<u32> vecKeys = plainKeys(objCtrl);
    arrangeSchemes(objCtrl, vecKeys, 1);
    const u32 nMarker = vecKeys.at(0);
    int nValue0 = 0;
    objCtrl.getParameter((int)nMarker, nValue0);
    const auto kPoll = std::chrono::milliseconds(1);
    // The window opens at any point of the thread's one-second sleep.
    std::mt19937 objRandom(7);
    double dMax = 0.0;
    for (auto _ : p_objState) {
        std::this_thread::sleep_for(std::chrono::milliseconds(objRandom() % 1000));
        isp_sim::clearCalls();
        auto tStart = std::chrono::steady_clock::now();
        host_sim::setClock(12, 0);
        while (!ispHolds(nMarker, (u32)nValue0 + 1)) std::this_thread::sleep_for(kPoll);
        double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        p_objState.SetIterationTime(dSeconds);
        dMax = std::max(dMax, dSeconds);
        // Back before the window, outside the measured time.
        host_sim::setClock(11, 0);
        while (!ispHolds(nMarker, (u32)nValue0)) std::this_thread::sleep_for(kPoll);
    }
    p_objState.counters["max_s"] = dMax;
    objCtrl.uinit();
}
BENCHMARK(BM_WindowStartToFirstIspCall)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
