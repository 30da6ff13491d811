// The settings page's server against crowds, in a network namespace of the
// benchmark's own (the server on 192.0.2.1, clients from 192.0.2.2 and up):
//  - each crowd of the crowd tests: a signed-in client's fresh set and read,
//    median time under the crowd as a ratio to unloaded in the same run;
//  - 500 kept-alive pollers over 50 addresses, flat out and at a busy page's
//    pace, and 4 writers for --load_seconds (default 5; 60 for the long run):
//    errors, the writers' p99 as a ratio to the writers alone, and threads and
//    resident memory after the pollers left as ratios to before they came;
//  - idle kept-alive connections held per MB of resident memory;
//  - requests a second on one core, against a floor in the same run: a thread
//    that reads the same request and writes the same answer over a loopback
//    TCP connection, the platform calls the server cannot do without.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "Crowds.h"
#include "KeptClient.h"
#include "LatencyHistogram.h"
#include "LoadRun.h"
#include "ThreadCount.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_nLoadSeconds = 5;

double secondsSince(Clock::time_point p_tStart) {
    return std::chrono::duration<double>(Clock::now() - p_tStart).count();
}

// The median time of p_nCount fresh sets and reads; false in p_bAll when one failed.
double medianServed(const crowds::Camera& p_camera, int p_nCount, bool& p_bAll) {
    std::vector<double> vecTimes;
    for (int i = 0; i < p_nCount; ++i) {
        const auto tStart = Clock::now();
        p_bAll = p_camera.served(i) && p_bAll;
        vecTimes.push_back(secondsSince(tStart));
    }
    std::sort(vecTimes.begin(), vecTimes.end());
    return vecTimes[vecTimes.size() / 2];
}

void BM_CrowdToUnloaded(benchmark::State& p_objState) {
    const crowds::Crowd& crowd = crowds::all()[(size_t)p_objState.range(0)];
    p_objState.SetLabel(crowd.what);
    for (auto _ : p_objState) {
        crowds::Camera camera;
        const std::string strWhy = camera.start(crowd.tls);
        if (!strWhy.empty()) return p_objState.SkipWithError(strWhy.c_str());
        bool bAll = true;
        const double dUnloaded = medianServed(camera, 10, bAll);
        auto vecCrowd = camera.open(crowd);
        crowds::Trickle objTrickle(crowd, vecCrowd);
        const double dLoaded = medianServed(camera, 10, bAll);
        p_objState.counters["unloaded_ms"] = dUnloaded * 1e3;
        p_objState.counters["loaded_to_unloaded"] = dLoaded / dUnloaded;
        if (!bAll) p_objState.SkipWithError("the signed-in client missed an answer");
    }
}
BENCHMARK(BM_CrowdToUnloaded)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string request(const crowds::Camera& p_camera, int p_nSet) {
    const std::string strHead = "Host: 192.0.2.1\r\nCookie: " + p_camera.cookie + "\r\n";
    if (p_nSet < 0) return "GET /api/status HTTP/1.1\r\n" + strHead + "\r\n";
    const std::string strBody = Json{{"value", p_nSet}}.dump();
    return "POST /api/params HTTP/1.1\r\n" + strHead +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(strBody.size()) +
           "\r\n\r\n" + strBody;
}

// Writers from 192.0.2.2 to 192.0.2.5 until p_bStop; their times in p_objTimes.
void runWriters(const crowds::Camera& p_camera, std::atomic<bool>& p_bStop,
                LatencyHistogram& p_objTimes, std::atomic<size_t>& p_nErrors) {
    std::vector<std::thread> vecWriters;
    std::vector<LatencyHistogram> vecTimes(4);
    for (int i = 0; i < 4; ++i)
        vecWriters.emplace_back([&, i] {
            const std::string strSource = "192.0.2." + std::to_string(2 + i);
            KeptClient objClient(strSource.c_str(), kTestAddress, p_camera.server->port());
            std::string strBody;
            for (int n = 0; !p_bStop; ++n) {
                const auto tStart = Clock::now();
                const int nStatus = objClient.ask(request(p_camera, n % 100), strBody);
                vecTimes[i].add(secondsSince(tStart));
                if (nStatus != 200) {
                    ++p_nErrors;
                    break;
                }
            }
        });
    for (std::thread& objThread : vecWriters) objThread.join();
    for (const LatencyHistogram& objTimes : vecTimes) p_objTimes.merge(objTimes);
}

// In a process of their own, so that what they allocate and start never
// shows as the server's: kEach pollers a thread, each on its own kept-alive
// connection, in turn, one round each p_nPaceMs at most (0: flat out). The
// exit status is 0 when every poll was answered.
pid_t startPollers(const crowds::Camera& p_camera, int p_nPaceMs, int p_nSeconds) {
    constexpr int kSources = 50, kEach = 10;
    const pid_t nChild = fork();
    if (nChild != 0) return nChild;
    std::atomic<bool> bFailed{false};
    std::vector<std::thread> vecPollers;
    const auto tEnd = Clock::now() + std::chrono::seconds(p_nSeconds);
    for (int nSource = 0; nSource < kSources; ++nSource)
        vecPollers.emplace_back([&, nSource] {
            const std::string strSource = "192.0.2." + std::to_string(10 + nSource);
            std::vector<std::unique_ptr<KeptClient>> vecClients;
            for (int i = 0; i < kEach; ++i)
                vecClients.push_back(std::make_unique<KeptClient>(strSource.c_str(), kTestAddress,
                                                                  p_camera.server->port()));
            const std::string strPoll = request(p_camera, -1);
            std::string strBody;
            while (Clock::now() < tEnd && !bFailed) {
                const auto tRound = Clock::now();
                for (auto& pClient : vecClients)
                    if (pClient->ask(strPoll, strBody) != 200) bFailed = true;
                std::this_thread::sleep_until(tRound + std::chrono::milliseconds(p_nPaceMs));
            }
        });
    for (std::thread& objThread : vecPollers) objThread.join();
    _exit(bFailed ? 1 : 0);
}

// Arg: the pollers' pace in ms (0: flat out; 100: a busy page's).
void BM_PollersAndWriters(benchmark::State& p_objState) {
    // Threads are counted once the handlers' ones went idle and ended.
    ServerLimits stLimits;
    stLimits.workerIdle = std::chrono::milliseconds(500);
    const auto tSettle = stLimits.workerIdle + std::chrono::milliseconds(500);
    for (auto _ : p_objState) {
        crowds::Camera camera;
        const std::string strWhy = camera.start(false, stLimits);
        if (!strWhy.empty()) return p_objState.SkipWithError(strWhy.c_str());
        std::atomic<size_t> nErrors{0};
        std::atomic<bool> bStop{false};
        LatencyHistogram objAlone, objLoaded;
        const auto fnFor = [&bStop](int p_nSeconds) {
            return std::thread([&bStop, p_nSeconds] {
                std::this_thread::sleep_for(std::chrono::seconds(p_nSeconds));
                bStop = true;
            });
        };
        std::thread objTimer = fnFor(1);
        runWriters(camera, bStop, objAlone, nErrors);
        objTimer.join();
        std::this_thread::sleep_for(tSettle);
        const size_t nRssBefore = residentKb(), nThreadsBefore = threadCount();
        bStop = false;
        const pid_t nPollers = startPollers(camera, (int)p_objState.range(0), g_nLoadSeconds);
        objTimer = fnFor(g_nLoadSeconds);
        runWriters(camera, bStop, objLoaded, nErrors);
        objTimer.join();
        int nStatus = -1;
        waitpid(nPollers, &nStatus, 0);
        // The server sees the pollers go within a turn of its loop.
        std::this_thread::sleep_for(tSettle);
        p_objState.counters["errors"] = (double)nErrors + (nStatus != 0);
        p_objState.counters["writer_p99_alone_ms"] = objAlone.percentile(0.99) * 1e3;
        p_objState.counters["writer_p99_to_alone"] =
            objLoaded.percentile(0.99) / objAlone.percentile(0.99);
        p_objState.counters["threads_after_to_before"] =
            (double)threadCount() / (double)nThreadsBefore;
        p_objState.counters["rss_before_kb"] = (double)nRssBefore;
        p_objState.counters["rss_after_to_before"] = (double)residentKb() / (double)nRssBefore;
        if (nErrors || nStatus != 0) p_objState.SkipWithError("errors under load");
    }
}
BENCHMARK(BM_PollersAndWriters)
    ->ArgName("pace_ms")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_IdleConnectionsPerMb(benchmark::State& p_objState) {
    constexpr int kSources = 60, kEach = 16;
    for (auto _ : p_objState) {
        crowds::Camera camera;
        const std::string strWhy = camera.start(false);
        if (!strWhy.empty()) return p_objState.SkipWithError(strWhy.c_str());
        std::vector<std::unique_ptr<KeptClient>> vecClients;
        vecClients.reserve(kSources * kEach);
        const size_t nBefore = residentKb();
        const std::string strPoll = request(camera, -1);
        std::string strBody;
        size_t nHeld = 0;
        for (int nSource = 0; nSource < kSources; ++nSource) {
            const std::string strSource = "192.0.2." + std::to_string(4 + nSource);
            for (int i = 0; i < kEach; ++i) {
                vecClients.push_back(std::make_unique<KeptClient>(strSource.c_str(), kTestAddress,
                                                                  camera.server->port()));
                nHeld += vecClients.back()->ask(strPoll, strBody) == 200;
            }
        }
        const double dMb = (double)(residentKb() - nBefore) / 1024.0;
        p_objState.counters["held"] = (double)nHeld;
        p_objState.counters["held_per_mb"] = (double)nHeld / std::max(dMb, 0.001);
        if (nHeld != vecClients.size()) p_objState.SkipWithError("a connection was not served");
    }
}
BENCHMARK(BM_IdleConnectionsPerMb)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor's server side: reads each request whole and writes the answer.
void echoAnswers(int p_nFd, size_t p_nRequest, const std::string& p_strAnswer) {
    std::string strIn;
    char achBuffer[8192];
    for (;;) {
        const ssize_t nRead = recv(p_nFd, achBuffer, sizeof achBuffer, 0);
        if (nRead <= 0) return;
        strIn.append(achBuffer, (size_t)nRead);
        while (strIn.size() >= p_nRequest) {
            strIn.erase(0, p_nRequest);
            if (send(p_nFd, p_strAnswer.data(), p_strAnswer.size(), MSG_NOSIGNAL) <= 0) return;
        }
    }
}

// Requests a kept-alive client gets answered in p_dSeconds.
size_t answeredIn(KeptClient& p_client, const std::string& p_strRequest, double p_dSeconds) {
    std::string strBody;
    size_t nCount = 0;
    const auto tStart = Clock::now();
    while (secondsSince(tStart) < p_dSeconds && p_client.ask(p_strRequest, strBody) == 200)
        ++nCount;
    return nCount;
}

void BM_RequestsPerSecondOnOneCore(benchmark::State& p_objState) {
    constexpr double kSeconds = 2;
    cpu_set_t stAll, stOne;
    sched_getaffinity(0, sizeof stAll, &stAll);
    CPU_ZERO(&stOne);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &stAll)) {
            CPU_SET(i, &stOne);
            break;
        }
    for (auto _ : p_objState) {
        ServerLimits stLimits;
        stLimits.threads = 1;
        crowds::Camera camera;
        const std::string strWhy = camera.start(false, stLimits);
        if (!strWhy.empty()) return p_objState.SkipWithError(strWhy.c_str());
        // Threads started from here on share one core with the server's loop.
        sched_setaffinity(0, sizeof stOne, &stOne);
        const std::string strPoll = request(camera, -1);
        KeptClient objClient("192.0.2.2", kTestAddress, camera.server->port());
        const size_t nServed = answeredIn(objClient, strPoll, kSeconds);

        // The floor: the same bytes each way over a loopback connection, on the same core.
        const int nListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in stAddr = {};
        stAddr.sin_family = AF_INET;
        inet_pton(AF_INET, "192.0.2.3", &stAddr.sin_addr);
        socklen_t nLen = sizeof stAddr;
        bind(nListen, reinterpret_cast<sockaddr*>(&stAddr), sizeof stAddr);
        listen(nListen, 1);
        getsockname(nListen, reinterpret_cast<sockaddr*>(&stAddr), &nLen);
        const std::string strAnswer =
            "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: application/json\r\n\r\n"
            "{\"value\":0}";
        std::thread objFloor([&] {
            const int nFd = accept4(nListen, nullptr, nullptr, SOCK_CLOEXEC);
            echoAnswers(nFd, strPoll.size(), strAnswer);
            close(nFd);
        });
        size_t nFloor;
        {
            KeptClient objFloorClient("192.0.2.4", "192.0.2.3", ntohs(stAddr.sin_port));
            nFloor = answeredIn(objFloorClient, strPoll, kSeconds);
        }
        objFloor.join();
        close(nListen);
        sched_setaffinity(0, sizeof stAll, &stAll);
        p_objState.counters["per_second"] = (double)nServed / kSeconds;
        p_objState.counters["floor_per_second"] = (double)nFloor / kSeconds;
        p_objState.counters["to_floor"] = (double)nServed / (double)std::max<size_t>(nFloor, 1);
    }
}
BENCHMARK(BM_RequestsPerSecondOnOneCore)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // Before any thread: the namespace is the process's own.
    const std::string strWhy = enterTestNetwork();
    if (!strWhy.empty()) {
        fprintf(stderr, "bench_crowd: %s\n", strWhy.c_str());
        return 77;
    }
    crowds::raiseFileLimit();
    return runLoadBenchmarks(argc, argv, g_nLoadSeconds);
}
