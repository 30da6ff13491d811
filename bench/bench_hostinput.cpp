// Host text that the module refuses or must handle in linear time, each as a
// ratio to the floor of a one-item list measured in the same run: a 10 MB
// pair list and id list (refused unread), and the longest id list the module
// takes, naming one key over and over.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "ControllerPeer.h"
#include "DeviceRoot.h"
#include "GThread.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "SensorKeyVal.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

const size_t kTenMegabytes = 10 * 1024 * 1024;
const int kFloorRuns = 2000;

// The sample camera started, the sensor thread stopped: the calls alone run.
class StartedCamera {
  public:
    StartedCamera() : m_objRoot(DeviceRoot::Sample) {
        host_sim::reset();
        host_sim::setTimeScale(0);
        isp_sim::reset();
        m_objCtrl.init(sampleModule());
        ISensorControllerPeer(m_objCtrl).thread()->stop();
    }
    ~StartedCamera() { m_objCtrl.uinit(); }
    ISensorController& ctrl() { return m_objCtrl; }

  private:
    DeviceRoot m_objRoot;
    ISensorController m_objCtrl;
};

double secondsOf(const std::function<void()>& p_fnCall, int p_nRuns) {
    const auto tStart = std::chrono::steady_clock::now();
    for (int i = 0; i < p_nRuns; ++i) p_fnCall();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count() /
           p_nRuns;
}

// p_fnCall per iteration; "x_floor" is its mean time over the one-item call's.
void measure(benchmark::State& p_objState, const std::function<void()>& p_fnFloor,
             const std::function<void()>& p_fnCall) {
    const double dFloor = secondsOf(p_fnFloor, kFloorRuns);
    double dTotal = 0;
    for (auto _ : p_objState) {
        const double dOne = secondsOf(p_fnCall, 1);
        dTotal += dOne;
        p_objState.SetIterationTime(dOne);
        isp_sim::clearCalls();
    }
    p_objState.counters["floor_us"] = dFloor * 1e6;
    p_objState.counters["x_floor"] = dTotal / (double)p_objState.iterations() / dFloor;
}

void BM_PairListOf10MB(benchmark::State& p_objState) {
    StartedCamera objCamera;
    const std::string strList = "(34,70)" + std::string(kTenMegabytes, ' ');
    measure(
        p_objState, [&] { objCamera.ctrl().setParameters(std::string("(34,70)"), false); },
        [&] { benchmark::DoNotOptimize(objCamera.ctrl().setParameters(strList, false)); });
}
BENCHMARK(BM_PairListOf10MB)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_IdListOf10MB(benchmark::State& p_objState) {
    StartedCamera objCamera;
    const std::string strList = "(" + std::string(kTenMegabytes, '4') + ")";
    std::string strOut;
    measure(
        p_objState, [&] { objCamera.ctrl().getParameters("(34)", strOut); },
        [&] { benchmark::DoNotOptimize(objCamera.ctrl().getParameters(strList, strOut)); });
}
BENCHMARK(BM_IdListOf10MB)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 21845 times the same key: "x_floor" divided by that count is the cost per id.
void BM_LongestIdListOfOneKey(benchmark::State& p_objState) {
    StartedCamera objCamera;
    std::string strList = "(34";
    while (strList.size() + 4 <= KEYVAL_TEXT_MAX) strList += ",34";
    strList += ")";
    std::string strOut;
    measure(
        p_objState, [&] { objCamera.ctrl().getParameters("(34)", strOut); },
        [&] { benchmark::DoNotOptimize(objCamera.ctrl().getParameters(strList, strOut)); });
    p_objState.counters["ids"] = (double)((strList.size() - 1) / 3);
}
BENCHMARK(BM_LongestIdListOfOneKey)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
