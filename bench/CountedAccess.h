// Reports are counted by the sign file tests they make: a program that
// includes this header (once) replaces access() with a counting one.
#ifndef COUNTEDACCESS_H
#define COUNTEDACCESS_H

#include <dlfcn.h>
#include <string.h>

#include <atomic>

namespace counted_access {

inline std::atomic<const char*> g_szCounted{nullptr};
inline std::atomic<long> g_nCounted{0};

// The tests of p_szPath that p_fnWork makes.
template <class Work>
long testsOf(const char* p_szPath, Work p_fnWork) {
    g_nCounted = 0;
    g_szCounted = p_szPath;
    p_fnWork();
    g_szCounted = nullptr;
    return g_nCounted.load();
}

}  // namespace counted_access

extern "C" int access(const char* p_szPath, int p_nMode) {
    using AccessFn = int (*)(const char*, int);
    static const AccessFn s_fnAccess = (AccessFn)dlsym(RTLD_NEXT, "access");
    const char* szCounted = counted_access::g_szCounted.load(std::memory_order_relaxed);
    if (szCounted && 0 == strcmp(p_szPath, szCounted))
        counted_access::g_nCounted.fetch_add(1, std::memory_order_relaxed);
    return s_fnAccess(p_szPath, p_nMode);
}

#endif
