// Reports are counted by the opens of the sign file they make (the open is
// their existence test): a program that includes this header (once)
// replaces open64, which the host's TXFile calls in a 64-bit-offset build,
// with a counting one.
#ifndef COUNTEDOPEN_H
#define COUNTEDOPEN_H

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>

#include <atomic>

#include "TXFile.h"

namespace counted_open {

inline std::atomic<const char*> g_szCounted{nullptr};
inline std::atomic<long> g_nCounted{0};

// The opens of p_szPath that p_fnWork makes.
template <class Work>
long opensOf(const char* p_szPath, Work p_fnWork) {
    g_nCounted = 0;
    g_szCounted = p_szPath;
    p_fnWork();
    g_szCounted = nullptr;
    return g_nCounted.load();
}

// A floor's share of those reports: p_nOpens opens of p_szPath for reading,
// through the host's TXFile as the reports make them.
inline void openAgain(const char* p_szPath, long p_nOpens) {
    for (long i = 0; i < p_nOpens; ++i) {
        TXFile objFile;
        benchmark::DoNotOptimize(objFile.open(p_szPath, TXFile::modeRead));
    }
}

}  // namespace counted_open

extern "C" int open64(const char* p_szPath, int p_nFlags, ...) {
    using OpenFn = int (*)(const char*, int, ...);
    static const OpenFn s_fnOpen = (OpenFn)dlsym(RTLD_NEXT, "open64");
    mode_t nMode = 0;
    if (p_nFlags & (O_CREAT | O_TMPFILE)) {
        va_list vaArgs;
        va_start(vaArgs, p_nFlags);
        nMode = va_arg(vaArgs, mode_t);
        va_end(vaArgs);
    }
    const char* szCounted = counted_open::g_szCounted.load(std::memory_order_relaxed);
    if (szCounted && 0 == strcmp(p_szPath, szCounted))
        counted_open::g_nCounted.fetch_add(1, std::memory_order_relaxed);
    return s_fnOpen(p_szPath, p_nFlags, nMode);
}

#endif
