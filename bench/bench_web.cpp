// The settings page's server on loopback, over a fresh camera:
//  - one GET /api/status and one set on a kept-alive connection, as a browser
//    sends them, against the same request on a new connection in the same run
//    (median and p99 of each, and their ratios);
//  - 100 clients polling and setting at once for a bounded time: every answer
//    checked, errors counted, and the resident memory after against before
//    (with the heap's blocks in use and the thread count, which tell a leak
//    from an allocator's high-water mark).
// The load runs 3 s by default; --load_seconds=30 gives the long run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "LatencyHistogram.h"
#include "LoadRun.h"
#include "LocalApi.h"
#include "ThreadCount.h"
#include "DeviceRoot.h"
#include "WebApi.h"
#include "WebServer.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

int g_nLoadSeconds = 3;

using Clock = std::chrono::steady_clock;

// One camera served on a free port for the whole run.
struct ServedCamera {
    DeviceRoot root;
    sensorctl::Session session;
    std::unique_ptr<sensorctl::LocalApi> api;
    std::unique_ptr<WebServer> server;
    std::thread thread;

    ServedCamera() {
        host_sim::reset();
        isp_sim::reset();
        sensorctl::SessionOptions stOptions;
        stOptions.root = root.dir() + "/camera";
        stOptions.dataDir = SENSOR_SAMPLE_DEVICE_DIR;
        std::vector<std::string> vecNotes;
        std::string strError;
        if (!session.open(stOptions, vecNotes, strError)) throw std::runtime_error(strError);
        api = std::make_unique<sensorctl::LocalApi>(session, "serve");
        // A hundred clients from the one loopback address: more than its share.
        ServerLimits stLimits;
        stLimits.perAddress = 128;
        server = std::make_unique<WebServer>(apiRoutes(*api), stLimits);
        if (!server->bind("127.0.0.1", 0, strError)) throw std::runtime_error(strError);
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~ServedCamera() {
        server->stop();
        thread.join();
        server.reset();
        api.reset();
        session.close();
    }
};

ServedCamera& camera() {
    static ServedCamera s_objCamera;
    return s_objCamera;
}

std::string setBody(int p_nValue) {
    return "{\"pairs\":[{\"key\":\"brightness\",\"value\":" + std::to_string(p_nValue) + "}]}";
}

// The answer is the one asked for: a status, or the value just set.
bool rightAnswer(const httplib::Result& p_res, int p_nSet) {
    if (!p_res || p_res->status != 200) return false;
    const Json answer = Json::parse(p_res->body, nullptr, false);
    if (p_nSet < 0) return answer.is_object() && answer.contains("schemes");
    return answer.is_object() && answer["params"][0]["value"] == p_nSet;
}

// Browsers send without delay (TCP_NODELAY) too; without it a POST's body
// waits for the server's delayed acknowledgement of its head.
httplib::Result ask(httplib::Client& p_client, int p_nSet) {
    p_client.set_tcp_nodelay(true);
    if (p_nSet < 0) return p_client.Get("/api/status");
    return p_client.Post("/api/params", setBody(p_nSet), "application/json");
}

double percentile(std::vector<double> p_vec, double p_dAt) {
    std::sort(p_vec.begin(), p_vec.end());
    return p_vec[std::min(p_vec.size() - 1, (size_t)(p_dAt * (double)p_vec.size()))];
}

// Arg 0: GET /api/status; arg 1: a set. Kept-alive and new connections take
// turns, so both see the same machine.
void BM_KeptAliveToNewConnection(benchmark::State& p_objState) {
    ServedCamera& cam = camera();
    const bool bSet = p_objState.range(0) == 1;
    httplib::Client objKept("127.0.0.1", cam.server->port());
    objKept.set_keep_alive(true);
    std::vector<double> vecKept, vecNew;
    size_t nWrong = 0;
    int nValue = 0;
    for (auto _ : p_objState) {
        nValue = bSet ? (nValue + 1) % 100 : -1;
        auto tStart = Clock::now();
        nWrong += !rightAnswer(ask(objKept, nValue), nValue);
        const double dKept = std::chrono::duration<double>(Clock::now() - tStart).count();
        tStart = Clock::now();
        {
            httplib::Client objNew("127.0.0.1", cam.server->port());
            nWrong += !rightAnswer(ask(objNew, nValue), nValue);
        }
        vecNew.push_back(std::chrono::duration<double>(Clock::now() - tStart).count());
        vecKept.push_back(dKept);
        p_objState.SetIterationTime(dKept);
    }
    const double dKeptMedian = percentile(vecKept, 0.5), dNewMedian = percentile(vecNew, 0.5);
    const double dKeptP99 = percentile(vecKept, 0.99), dNewP99 = percentile(vecNew, 0.99);
    p_objState.counters["kept_median_us"] = dKeptMedian * 1e6;
    p_objState.counters["new_median_us"] = dNewMedian * 1e6;
    p_objState.counters["kept_p99_us"] = dKeptP99 * 1e6;
    p_objState.counters["new_p99_us"] = dNewP99 * 1e6;
    p_objState.counters["median_ratio"] = dKeptMedian / dNewMedian;
    p_objState.counters["p99_ratio"] = dKeptP99 / dNewP99;
    p_objState.counters["wrong"] = (double)nWrong;
    if (nWrong) p_objState.SkipWithError("some answers were wrong");
}
BENCHMARK(BM_KeptAliveToNewConnection)
    ->ArgName("set")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 100 kept-alive clients, each polling the status and setting in turn.
void BM_HundredClients(benchmark::State& p_objState) {
    constexpr int kClients = 100;
    ServedCamera& cam = camera();
    for (auto _ : p_objState) {
        std::vector<std::unique_ptr<httplib::Client>> vecClients;
        for (int i = 0; i < kClients; ++i) {
            vecClients.push_back(
                std::make_unique<httplib::Client>("127.0.0.1", cam.server->port()));
            vecClients.back()->set_keep_alive(true);
            vecClients.back()->set_read_timeout(30);
        }
        std::atomic<size_t> nAnswers{0}, nErrors{0}, nWrong{0};
        std::atomic<bool> bStart{false}, bStop{false};
        std::atomic<int> nWarm{0};
        std::vector<std::thread> vecThreads;
        // Each client's times of its sets and of its reads.
        std::vector<LatencyHistogram> vecSets(kClients), vecReads(kClients);
        for (int i = 0; i < kClients; ++i)
            vecThreads.emplace_back([&, i] {
                httplib::Client& objClient = *vecClients[i];
                rightAnswer(ask(objClient, -1), -1);
                ++nWarm;
                while (!bStart) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for (int n = 0; !bStop; ++n) {
                    const int nSet = n % 2 ? (i + n) % 101 : -1;
                    const auto tStart = Clock::now();
                    httplib::Result res = ask(objClient, nSet);
                    (nSet < 0 ? vecReads : vecSets)[i].add(
                        std::chrono::duration<double>(Clock::now() - tStart).count());
                    if (!res || res->status != 200)
                        ++nErrors;
                    else if (!rightAnswer(res, nSet))
                        ++nWrong;
                    ++nAnswers;
                }
            });
        while (nWarm < kClients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Both measured under load, after a second that fills the bounded logs
        // and the threads' allocation arenas: what grows after it would be a leak.
        bStart = true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const size_t nBefore = residentKb(), nThreadsBefore = threadCount();
        const struct mallinfo2 stHeapBefore = mallinfo2();
        std::this_thread::sleep_for(std::chrono::seconds(g_nLoadSeconds));
        const size_t nAfter = residentKb(), nThreadsAfter = threadCount();
        const struct mallinfo2 stHeapAfter = mallinfo2();
        bStop = true;
        for (std::thread& objThread : vecThreads) objThread.join();
        p_objState.counters["requests"] = (double)nAnswers;
        p_objState.counters["per_second"] = (double)nAnswers / (g_nLoadSeconds + 1);
        p_objState.counters["errors"] = (double)nErrors;
        p_objState.counters["wrong"] = (double)nWrong;
        LatencyHistogram objAllSets, objAllReads;
        for (int i = 0; i < kClients; ++i) {
            objAllSets.merge(vecSets[i]);
            objAllReads.merge(vecReads[i]);
        }
        p_objState.counters["set_p99_ms"] = objAllSets.percentile(0.99) * 1e3;
        p_objState.counters["read_p99_ms"] = objAllReads.percentile(0.99) * 1e3;
        p_objState.counters["rss_before_kb"] = (double)nBefore;
        p_objState.counters["rss_after_to_before"] = (double)nAfter / (double)nBefore;
        // Beside the resident memory, what it is made of: the blocks in use, and the threads.
        p_objState.counters["heap_used_after_to_before"] =
            (double)stHeapAfter.uordblks / (double)stHeapBefore.uordblks;
        p_objState.counters["threads_before"] = (double)nThreadsBefore;
        p_objState.counters["threads_after"] = (double)nThreadsAfter;
        if (nErrors || nWrong) p_objState.SkipWithError("errors or wrong answers under load");
    }
}
BENCHMARK(BM_HundredClients)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return runLoadBenchmarks(argc, argv, g_nLoadSeconds); }
