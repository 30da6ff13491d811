// The picture's cost: render plus encode of a 1280x720 frame against the
// JPEG encode alone of the same frame; twenty viewers of the web stream
// against one; a frame source nobody watches against one that a viewer watches.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "FloorRatio.h"
#include "FrameSource.h"
#include "JpegEncoder.h"
#include "LoadRun.h"
#include "MediaRoutes.h"
#include "NoonCamera.h"

namespace {

using sensorctl::media::FrameSource;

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

// The web server with the picture stream on it, its loop woken per frame.
struct StreamServer {
    explicit StreamServer(FrameSource& p_objSource)
        : source(p_objSource), server({}, limits()), wake(source, server) {
        server.addRawRoute(mjpegRoute(source));
        std::string strError;
        if (!server.bind("127.0.0.1", 0, strError))
            fprintf(stderr, "bench_picture: %s\n", strError.c_str());
        thread = std::thread([this] { server.run(); });
        while (!server.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StreamServer() {
        server.stop();
        thread.join();
    }
    static ServerLimits limits() {
        ServerLimits stLimits;
        stLimits.perAddress = 64;  // every viewer comes from loopback
        return stLimits;
    }

    FrameSource& source;
    WebServer server;
    FrameWake wake;
    std::thread thread;
};

int openViewer(int p_nPort) {
    const int nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in stAddr = {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons((uint16_t)p_nPort);
    inet_pton(AF_INET, "127.0.0.1", &stAddr.sin_addr);
    const std::string strAsk =
        "GET /api/stream.mjpeg?width=1280&height=720&fps=25 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (connect(nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof(stAddr)) != 0 ||
        send(nSocket, strAsk.data(), strAsk.size(), MSG_NOSIGNAL) != (ssize_t)strAsk.size())
        fprintf(stderr, "bench_picture: a viewer could not connect\n");
    return nSocket;
}

// The process's CPU over a window in which `viewers` clients of the stream
// take every 1280x720 frame at 25 fps. One thread reads them all as fast as
// it comes; it stands for the viewers' own machines, so its CPU is left out.
double viewersCpu(StreamServer& p_objServer, int p_nViewers, std::chrono::milliseconds p_window) {
    std::vector<pollfd> vecPoll;
    std::vector<size_t> vecBytes(p_nViewers, 0);
    for (int i = 0; i < p_nViewers; ++i)
        vecPoll.push_back({openViewer(p_objServer.server.port()), POLLIN, 0});
    std::vector<char> vecBuffer(256 * 1024);
    auto fnRead = [&] {
        if (poll(vecPoll.data(), vecPoll.size(), 100) <= 0) return;
        for (size_t i = 0; i < vecPoll.size(); ++i)
            if (vecPoll[i].revents & POLLIN) {
                const ssize_t n = recv(vecPoll[i].fd, vecBuffer.data(), vecBuffer.size(), 0);
                if (n > 0) vecBytes[i] += (size_t)n;
            }
    };
    // Connecting is the server's cost, not the stream's: the window opens once
    // every viewer has had more than the answer's head, so its first frame.
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (*std::min_element(vecBytes.begin(), vecBytes.end()) < 4096 &&
           std::chrono::steady_clock::now() < tGiveUp)
        fnRead();
    const double dStart = cpuSeconds(), dReaderStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto tEnd = std::chrono::steady_clock::now() + p_window;
    while (std::chrono::steady_clock::now() < tEnd) fnRead();
    const double dSpent =
        cpuSeconds() - dStart - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - dReaderStart);
    for (const pollfd& stPoll : vecPoll) close(stPoll.fd);
    return dSpent;
}

void BM_TwentyViewers(benchmark::State& p_objState) {
    NoonCamera cam;
    FrameSource objSource(cam.scene, NoonCamera::noon);
    StreamServer objServer(objSource);
    const auto window = std::chrono::milliseconds(500);
    // The first frame builds the view; neither side should pay for it.
    viewersCpu(objServer, 1, std::chrono::milliseconds(100));
    double dTwenty = 0, dOne = 0;
    uint64_t nTwenty = 0, nOne = 0;
    for (auto _ : p_objState) {
        uint64_t n0 = objSource.rendered();
        dTwenty += viewersCpu(objServer, 20, window);
        uint64_t n1 = objSource.rendered();
        dOne += viewersCpu(objServer, 1, window);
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
    FrameSource objSource(cam.scene, NoonCamera::noon);
    StreamServer objServer(objSource);
    const auto window = std::chrono::milliseconds(500);
    double dIdle = 0, dOne = 0;
    uint64_t nIdleFrames = 0;
    for (auto _ : p_objState) {
        dOne += viewersCpu(objServer, 1, window);
        // The server finds a viewer gone at its next write, a frame or two later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
