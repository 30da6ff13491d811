// The streams under their viewers, real RTSP clients over loopback, TCP interleaved.
// BM_ViewersOfEachStream: 8 viewers of each stream and one that stops reading, for
// SENSOR_RTSP_BENCH_SECONDS (60 unless set): the others' frame rate against the stream's,
// the process's memory after against before, when the stalled viewer is dropped, and how
// soon a viewer joining mid-stream has a picture it can decode.
// BM_StreamCpu: 8 viewers of one stream: its CPU per frame against the same encoder element
// alone on the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "EncoderAlone.h"
#include "FrameSource.h"
#include "LoadRun.h"
#include "NoonCamera.h"
#include "RtspClient.h"
#include "RtspFramePictures.h"
#include "RtspServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char kUser[] = "viewer";
const char kPassword[] = "bench";
const char kTcp[] = "RTP/AVP/TCP;unicast;interleaved=0-1";
constexpr int kViewers = 8;

int benchSeconds() {
    const char* szSeconds = getenv("SENSOR_RTSP_BENCH_SECONDS");
    const int nSeconds = szSeconds ? atoi(szSeconds) : 0;
    return nSeconds > 0 ? nSeconds : 60;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double dLoad = 0;
    in >> dLoad;
    return dLoad;
}

std::unique_ptr<media::RtspServer> startServer(media::RtspPictures& p_objPictures,
                                               std::vector<media::RtspStream> p_vecStreams,
                                               int p_nTimeoutSeconds) {
    media::pointGstRegistry();
    auto pServer = std::make_unique<media::RtspServer>(p_objPictures, std::move(p_vecStreams), [] {
        return std::map<std::string, std::string>{{kUser, kPassword}};
    });
    media::RtspOptions stOptions;
    stOptions.port = 0;
    stOptions.timeoutSeconds = p_nTimeoutSeconds;
    stOptions.maxSessions = 4 * kViewers;  // every viewer of the run, joins and stalled one too
    std::string strError;
    if (!pServer->start(stOptions, strError)) fprintf(stderr, "bench_rtsp: %s\n", strError.c_str());
    return pServer;
}

// A viewer reading its stream on a thread of its own until destroyed. What it has read and
// the CPU its reading took are published for the benchmark's thread, which leaves the
// readers' CPU out: they stand for the viewers' own machines.
class Viewer {
  public:
    Viewer(int p_nPort, std::string p_strPath)
        : m_thread([this, p_nPort, p_strPath] { run(p_nPort, p_strPath); }) {}
    ~Viewer() {
        m_bStop = true;
        m_thread.join();
    }
    int pictures() const { return m_nPictures; }
    double readerCpu() const { return m_dCpu; }

  private:
    void run(int p_nPort, const std::string& p_strPath) {
        RtspClient objClient(p_nPort, kUser, kPassword);
        const RtspReply stSetup = objClient.play(p_strPath, kTcp);
        if (stSetup.status != 200) return;
        while (!m_bStop && !objClient.closed()) {
            objClient.receives(INT_MAX, 100ms);
            m_nPictures = objClient.pictures();
            m_dCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        }
        objClient.request("TEARDOWN", objClient.url(p_strPath), {{"Session", stSetup.session()}});
    }

    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nPictures{0};
    std::atomic<double> m_dCpu{0};
    std::thread m_thread;  // last: it starts once the rest is built
};

using Viewers = std::vector<std::unique_ptr<Viewer>>;

void addViewers(Viewers& p_vecViewers, int p_nPort, const std::string& p_strPath) {
    for (int i = 0; i < kViewers; ++i)
        p_vecViewers.push_back(std::make_unique<Viewer>(p_nPort, p_strPath));
}

bool allPlaying(const Viewers& p_vecViewers, Clock::duration p_waitAtMost) {
    const Clock::time_point tGiveUp = Clock::now() + p_waitAtMost;
    auto fnPlaying = [](const std::unique_ptr<Viewer>& p_pOne) { return p_pOne->pictures() > 0; };
    while (!std::all_of(p_vecViewers.begin(), p_vecViewers.end(), fnPlaying))
        if (Clock::now() > tGiveUp)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    return true;
}

struct Sample {
    std::vector<int> pictures;
    double cpu;  // the process's, less the readers'
};

Sample sample(const Viewers& p_vecViewers) {
    Sample stSample{{}, cpuSeconds()};
    for (const std::unique_ptr<Viewer>& pViewer : p_vecViewers) {
        stSample.pictures.push_back(pViewer->pictures());
        stSample.cpu -= pViewer->readerCpu();
    }
    return stSample;
}

// A viewer with a small window that reads nothing once it plays, but still sends its
// keep-alives, as a player whose display hung does: only its unread backlog can drop it.
class StalledViewer {
  public:
    explicit StalledViewer(int p_nPort) : m_thread([this, p_nPort] { run(p_nPort); }) {}
    ~StalledViewer() {
        m_bStop = true;
        m_thread.join();
    }
    // Seconds from its PLAY to its drop, waiting up to p_waitAtMost; -1 when not dropped.
    double droppedAfter(Clock::duration p_waitAtMost) const {
        const Clock::time_point tGiveUp = Clock::now() + p_waitAtMost;
        while (m_dDropped < 0 && Clock::now() < tGiveUp) std::this_thread::sleep_for(50ms);
        return m_dDropped;
    }

  private:
    void run(int p_nPort) {
        RtspClient objClient(p_nPort, kUser, kPassword, 4096);
        const RtspReply stSetup = objClient.play("main", kTcp);
        const Clock::time_point tPlay = Clock::now();
        if (stSetup.status != 200) return;
        while (!m_bStop && objClient.keepsAlive("main", stSetup.session()))
            std::this_thread::sleep_for(250ms);
        if (!m_bStop) m_dDropped = std::chrono::duration<double>(Clock::now() - tPlay).count();
    }

    std::atomic<bool> m_bStop{false};
    std::atomic<double> m_dDropped{-1};
    std::thread m_thread;
};

// Milliseconds from a new viewer's first request to its first key picture read whole.
double firstPictureMs(int p_nPort, const std::string& p_strPath) {
    RtspClient objClient(p_nPort, kUser, kPassword);
    const Clock::time_point tAsk = Clock::now();
    const RtspReply stSetup = objClient.play(p_strPath, kTcp);
    if (stSetup.status != 200) return -1;
    while (objClient.firstKeyPicture() == Clock::time_point() && Clock::now() - tAsk < 30s)
        objClient.receives(1, 100ms);
    objClient.request("TEARDOWN", objClient.url(p_strPath), {{"Session", stSetup.session()}});
    if (objClient.firstKeyPicture() == Clock::time_point()) return -1;
    return std::chrono::duration<double, std::milli>(objClient.firstKeyPicture() - tAsk).count();
}

void BM_ViewersOfEachStream(benchmark::State& p_objState) {
    const int nSeconds = benchSeconds();
    NoonCamera cam;
    sensorctl::media::FrameSource objFrames(cam.scene, NoonCamera::noon);
    media::RtspFramePictures objPictures(objFrames);
    const std::vector<media::RtspStream> vecStreams = media::defaultStreams();
    // The stalled viewer is dropped within the run, however short.
    const int nTimeout = std::clamp(nSeconds / 3, 2, media::RtspOptions().timeoutSeconds);
    auto pServer = startServer(objPictures, vecStreams, nTimeout);
    const int nPort = pServer->port();
    for (auto _ : p_objState) {
        // GStreamer's plugins and the encoder's tables load for whoever plays first; they
        // are the program's memory, not the streams'.
        for (const media::RtspStream& stStream : vecStreams) {
            Viewers vecFirst;
            vecFirst.push_back(std::make_unique<Viewer>(nPort, stStream.name));
            allPlaying(vecFirst, 10s);
        }
        std::this_thread::sleep_for(1s);
        const size_t nBefore = residentKb();
        p_objState.counters["rss_before_mb"] = double(nBefore) / 1024;
        p_objState.counters["load1"] = loadAverage();

        Viewers vecViewers;  // kViewers of each stream, in the streams' order
        for (const media::RtspStream& stStream : vecStreams)
            addViewers(vecViewers, nPort, stStream.name);
        StalledViewer objStalled(nPort);
        if (!allPlaying(vecViewers, 30s)) p_objState.SkipWithError("a viewer does not play");
        const Sample stStart = sample(vecViewers);
        std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
        const Sample stEnd = sample(vecViewers);
        p_objState.counters["rss_playing_to_before"] = double(residentKb()) / double(nBefore);
        p_objState.counters["cpu_cores"] = (stEnd.cpu - stStart.cpu) / nSeconds;

        for (size_t s = 0; s < vecStreams.size(); ++s) {
            const media::RtspStream& stStream = vecStreams[s];
            double dMin = 1e9, dSum = 0;
            for (size_t v = s * kViewers; v < (s + 1) * kViewers; ++v) {
                const double dRatio = double(stEnd.pictures[v] - stStart.pictures[v]) /
                                      (double(nSeconds) * stStream.fps);
                dMin = std::min(dMin, dRatio);
                dSum += dRatio;
            }
            p_objState.counters[stStream.name + "_fps_ratio_min"] = dMin;
            p_objState.counters[stStream.name + "_fps_ratio_mean"] = dSum / kViewers;
            // Joins at unrelated points of the stream's key picture interval.
            double dWorst = 0, dTotal = 0;
            const int kJoins = 3;
            for (int j = 0; j < kJoins; ++j) {
                const double dMs = firstPictureMs(nPort, stStream.name);
                dWorst = dMs < 0 ? 1e9 : std::max(dWorst, dMs);
                dTotal += dMs;
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(370 * stStream.gop / stStream.fps));
            }
            const double dFrameMs = 1000.0 / stStream.fps;
            p_objState.counters[stStream.name + "_first_picture_ms"] = dTotal / kJoins;
            p_objState.counters[stStream.name + "_first_picture_max_ms"] = dWorst;
            p_objState.counters[stStream.name + "_first_picture_to_frame"] =
                dTotal / kJoins / dFrameMs;
        }
        vecViewers.clear();
        p_objState.counters["stalled_dropped_s"] =
            objStalled.droppedAfter(std::chrono::seconds(3 * nTimeout));
        // Sessions left without a TEARDOWN go, and their media with them.
        std::this_thread::sleep_for(2s);
        p_objState.counters["rss_after_to_before"] = double(residentKb()) / double(nBefore);
    }
}
BENCHMARK(BM_ViewersOfEachStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Frames of the picture at one stream's size, replayed in turn to whoever watches.
class ReplayPictures : public media::RtspPictures {
  public:
    explicit ReplayPictures(const media::RtspStream& p_stStream) {
        NoonCamera cam;
        sensorctl::media::FrameSource objFrames(cam.scene, NoonCamera::noon);
        auto pViewer = objFrames.watch({p_stStream.width, p_stStream.height, p_stStream.fps});
        uint64_t nLast = 0;
        while (frames.size() < size_t(2 * p_stStream.fps))
            if (sensorctl::media::FramePtr pFrame = pViewer->next(nLast, 5s)) {
                nLast = pFrame->sequence();
                frames.push_back(pFrame->image().data);
            }
    }
    std::unique_ptr<media::RtspPictureFeed> watch(int, int, int) override {
        return std::make_unique<Feed>(frames);
    }
    std::vector<std::vector<uint8_t>> frames;

  private:
    struct Feed : media::RtspPictureFeed {
        explicit Feed(const std::vector<std::vector<uint8_t>>& p_vecFrames) : frames(p_vecFrames) {}
        bool draw(std::vector<uint8_t>& p_vecI420) override {
            p_vecI420 = frames[next++ % frames.size()];
            return true;
        }
        const std::vector<std::vector<uint8_t>>& frames;
        size_t next = 0;
    };
};

void BM_StreamCpu(benchmark::State& p_objState) {
    const media::RtspStream stStream = media::defaultStreams()[size_t(p_objState.range(0))];
    p_objState.SetLabel(stStream.name + " " + std::to_string(stStream.width) + "x" +
                        std::to_string(stStream.height));
    const int nWindow = std::clamp(benchSeconds() / 4, 2, 15);
    ReplayPictures objReplay(stStream);
    auto pServer = startServer(objReplay, {stStream}, media::RtspOptions().timeoutSeconds);
    EncoderAlone objFloor(stStream, objReplay.frames);
    p_objState.counters["load1"] = loadAverage();
    double dModule = 0, dFloor = 0;
    int nFrames = 0;
    for (auto _ : p_objState) {
        int nThese = 0;
        {
            Viewers vecViewers;
            addViewers(vecViewers, pServer->port(), stStream.name);
            if (!allPlaying(vecViewers, 30s)) p_objState.SkipWithError("a viewer does not play");
            const Sample stStart = sample(vecViewers);
            std::this_thread::sleep_for(std::chrono::seconds(nWindow));
            const Sample stEnd = sample(vecViewers);
            dModule += stEnd.cpu - stStart.cpu;
            nThese = stEnd.pictures[0] - stStart.pictures[0];
        }
        // The viewers' sessions go before the floor runs alone.
        std::this_thread::sleep_for(1s);
        const double dStart = cpuSeconds();
        objFloor.encode(nThese);
        dFloor += cpuSeconds() - dStart;
        nFrames += nThese;
    }
    p_objState.counters["frames"] = nFrames;
    p_objState.counters["module_cpu_ms_per_frame"] = dModule * 1e3 / nFrames;
    p_objState.counters["floor_cpu_ms_per_frame"] = dFloor * 1e3 / nFrames;
    p_objState.counters["ratio"] = dFloor > 0 ? dModule / dFloor : 0;
}
BENCHMARK(BM_StreamCpu)->Arg(0)->Arg(1)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
