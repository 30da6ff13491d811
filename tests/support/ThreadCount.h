// The threads this process runs now, for the bounds that tests and benchmarks check.
#ifndef THREADCOUNT_H
#define THREADCOUNT_H

#include <dirent.h>

#include <cstddef>

inline size_t threadCount() {
    size_t n = 0;
    if (DIR* pDir = opendir("/proc/self/task")) {
        while (dirent* pEntry = readdir(pDir)) n += pEntry->d_name[0] != '.';
        closedir(pDir);
    }
    return n;
}

#endif
