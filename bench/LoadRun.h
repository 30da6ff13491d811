// What the load benchmarks share: the process's resident memory and CPU time, and a main
// that takes their --load_seconds=N before the benchmark library reads the rest.
#ifndef LOADRUN_H
#define LOADRUN_H

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

inline size_t residentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string strLine; std::getline(in, strLine);)
        if (strLine.compare(0, 6, "VmRSS:") == 0) return std::stoul(strLine.substr(6));
    return 0;
}

// The process's CPU seconds so far, or the calling thread's.
inline double cpuSeconds(clockid_t p_nClock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec stNow;
    clock_gettime(p_nClock, &stNow);
    return stNow.tv_sec + stNow.tv_nsec / 1e9;
}

inline int runLoadBenchmarks(int argc, char** argv, int& p_nLoadSeconds) {
    std::vector<char*> vecArgs;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--load_seconds=", 15) == 0)
            p_nLoadSeconds = std::max(1, atoi(argv[i] + 15));
        else
            vecArgs.push_back(argv[i]);
    }
    int nArgs = (int)vecArgs.size();
    benchmark::Initialize(&nArgs, vecArgs.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif
