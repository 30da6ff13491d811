// What the load benchmarks share: the process's resident memory, and a main
// that takes their --load_seconds=N before the benchmark library reads the rest.
#ifndef LOADRUN_H
#define LOADRUN_H

#include <benchmark/benchmark.h>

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
