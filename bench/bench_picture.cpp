// The picture's cost: render plus encode of a 1280x720 frame against the
// JPEG encode alone of the same frame; twenty viewers of a stream against
// one; a frame source nobody watches against one that a viewer watches.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CameraOptions.h"
#include "DeviceRoot.h"
#include "FloorRatio.h"
#include "FrameSource.h"
#include "JpegEncoder.h"
#include "Session.h"
#include "host_sim.h"
#include "isp_scene_file.h"
#include "isp_sim.h"

namespace {

using sensorctl::media::FramePtr;
using sensorctl::media::FrameSource;

// The sample camera at noon, its module started: the ISP holds its values.
struct NoonCamera {
    DeviceRoot root;
    sensorctl::Session session;
    std::shared_ptr<isp_picture::Scene> scene = std::make_shared<isp_picture::Scene>();

    NoonCamera() {
        host_sim::reset();
        isp_sim::reset();
        std::vector<std::string> vecNotes;
        std::string strError;
        if (!session.open(cameraOptions(root.dir() + "/camera"), vecNotes, strError) ||
            !isp_picture::loadSceneFile(session.root() + "/sim/scene.xml", *scene, strError))
            fprintf(stderr, "bench_picture: %s\n", strError.c_str());
    }
    ~NoonCamera() { session.close(); }
};

double cpuSeconds() {
    timespec stNow;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stNow);
    return stNow.tv_sec + stNow.tv_nsec / 1e9;
}

void BM_RenderEncode(benchmark::State& p_objState) {
    NoonCamera cam;
    isp_picture::Renderer objRenderer(cam.scene, 1280, 720);
    isp_picture::DayNight objDayNight;
    isp_picture::Image stFrame, stFixed;
    isp_picture::Moment stMoment;
    objRenderer.render(stMoment, objDayNight, stFixed);
    floor_ratio::run(
        p_objState,
        [&] {
            stMoment.elapsed += 0.04;
            objRenderer.render(stMoment, objDayNight, stFrame);
            benchmark::DoNotOptimize(sensorctl::media::encodeJpeg(stFrame));
        },
        [&] { benchmark::DoNotOptimize(sensorctl::media::encodeJpeg(stFixed)); });
}
BENCHMARK(BM_RenderEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

// The process's CPU over a window in which `viewers` threads each take every
// frame of one 1280x720 stream at 25 fps and its JPEG.
double viewersCpu(FrameSource& p_objSource, int p_nViewers, std::chrono::milliseconds p_window) {
    std::atomic<bool> bStop{false};
    std::atomic<int> nReady{0};
    std::vector<std::thread> vecThreads;
    for (int i = 0; i < p_nViewers; ++i)
        vecThreads.emplace_back([&] {
            auto pViewer = p_objSource.watch({1280, 720, 25, true});
            uint64_t nSeen = 0;
            bool bCounted = false;
            while (!bStop)
                if (FramePtr pFrame = pViewer->next(nSeen, std::chrono::milliseconds(100))) {
                    nSeen = pFrame->sequence();
                    benchmark::DoNotOptimize(pFrame->jpeg().size());
                    if (!bCounted) nReady += bCounted = true;
                }
        });
    // Starting threads is the server's cost, not the stream's: the window opens
    // once every viewer has its first frame.
    while (nReady < p_nViewers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double dStart = cpuSeconds();
    std::this_thread::sleep_for(p_window);
    const double dSpent = cpuSeconds() - dStart;
    bStop = true;
    for (std::thread& t : vecThreads) t.join();
    return dSpent;
}

void BM_TwentyViewers(benchmark::State& p_objState) {
    NoonCamera cam;
    FrameSource objSource(cam.scene, [] { return 12 * 3600.0; });
    const auto window = std::chrono::milliseconds(500);
    // The first frame builds the view; neither side should pay for it.
    viewersCpu(objSource, 1, std::chrono::milliseconds(100));
    double dTwenty = 0, dOne = 0;
    uint64_t nTwenty = 0, nOne = 0;
    for (auto _ : p_objState) {
        uint64_t n0 = objSource.rendered();
        dTwenty += viewersCpu(objSource, 20, window);
        uint64_t n1 = objSource.rendered();
        dOne += viewersCpu(objSource, 1, window);
        nTwenty += n1 - n0;
        nOne += objSource.rendered() - n1;
    }
    p_objState.counters["module_frames"] = (double)nTwenty;
    p_objState.counters["floor_frames"] = (double)nOne;
    p_objState.counters["module_cpu_ms"] = dTwenty * 1e3 / p_objState.iterations();
    p_objState.counters["floor_cpu_ms"] = dOne * 1e3 / p_objState.iterations();
    p_objState.counters["ratio"] = dTwenty / dOne;
}
BENCHMARK(BM_TwentyViewers)->Iterations(3)->Unit(benchmark::kMillisecond);

// Nobody watching: the source, after a viewer left, against one viewer.
void BM_NobodyWatching(benchmark::State& p_objState) {
    NoonCamera cam;
    FrameSource objSource(cam.scene, [] { return 12 * 3600.0; });
    const auto window = std::chrono::milliseconds(500);
    double dIdle = 0, dOne = 0;
    uint64_t nIdleFrames = 0;
    for (auto _ : p_objState) {
        dOne += viewersCpu(objSource, 1, window);
        const uint64_t nBefore = objSource.rendered();
        const double dStart = cpuSeconds();
        std::this_thread::sleep_for(window);
        dIdle += cpuSeconds() - dStart;
        nIdleFrames += objSource.rendered() - nBefore;
    }
    p_objState.counters["module_cpu_ms"] = dIdle * 1e3 / p_objState.iterations();
    p_objState.counters["floor_cpu_ms"] = dOne * 1e3 / p_objState.iterations();
    p_objState.counters["idle_frames"] = (double)nIdleFrames;
    p_objState.counters["ratio"] = dIdle / dOne;
}
BENCHMARK(BM_NobodyWatching)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
