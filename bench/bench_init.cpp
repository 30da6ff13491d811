// init + uinit on the sample camera with instant waits: the start-up cost
// without the one second the first turn sleeps.
#include <benchmark/benchmark.h>

#include <string>

#include "DeviceRoot.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

// Every start after the first finds its scheme files and the version.
void BM_InitWithFiles(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    host_sim::setTimeScale(0);
    isp_sim::reset();
    ISensorController objCtrl;
    objCtrl.init(sampleModule());
    objCtrl.uinit();
    for (auto _ : p_objState) {
        p_objState.PauseTiming();
        isp_sim::clearCalls();
        p_objState.ResumeTiming();
        objCtrl.init(sampleModule());
        objCtrl.uinit();
    }
}
BENCHMARK(BM_InitWithFiles)->Unit(benchmark::kMillisecond);

// A first start: the removal of the old files, and every scheme file written.
void BM_InitFirstStart(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    host_sim::setTimeScale(0);
    isp_sim::reset();
    ISensorController objCtrl;
    for (auto _ : p_objState) {
        p_objState.PauseTiming();
        objRoot.remove("/mnt/mtd/code/config_file/snsversion.cfg");
        isp_sim::clearCalls();
        p_objState.ResumeTiming();
        objCtrl.init(sampleModule());
        objCtrl.uinit();
    }
}
BENCHMARK(BM_InitFirstStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
