// What init leaves on the heap, against the sum of the blocks the controller
// must hold from init to uinit: the merged style text, the rows and their
// pointers, the work array and the key-command map. A counting allocator
// records every block that an init takes and has not given back when init
// returns; the figure is its ratio to that sum, measured on the sample camera.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <string.h>

#include <atomic>
#include <new>

#include "ControllerPeer.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "ia_ctrl.h"
#include "WarmCamera.h"
#include "isp_sim.h"
#include "sensor.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {

// The blocks taken while counting, by address; a fixed table, so that
// recording takes nothing from the heap itself.
const size_t kSlots = 1 << 16;
struct Block {
    void* pAddr;
    size_t nSize;
};
Block g_aBlocks[kSlots];
std::atomic_flag g_objLock = ATOMIC_FLAG_INIT;
std::atomic<bool> g_bCounting{false};
size_t g_nLiveBytes = 0;
size_t g_nLiveBlocks = 0;

struct TableLock {
    TableLock() {
        while (g_objLock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~TableLock() { g_objLock.clear(std::memory_order_release); }
};

size_t home(const void* p_pAddr) { return ((uintptr_t)p_pAddr >> 4) * 2654435761u % kSlots; }

void remember(void* p_pAddr, size_t p_nSize) {
    if (!p_pAddr || !g_bCounting.load(std::memory_order_relaxed)) return;
    TableLock objLock;
    for (size_t i = home(p_pAddr);; i = (i + 1) % kSlots) {
        if (g_aBlocks[i].pAddr) continue;
        g_aBlocks[i] = Block{p_pAddr, p_nSize};
        g_nLiveBytes += p_nSize;
        ++g_nLiveBlocks;
        return;
    }
}

// Blocks from before the count are not in the table and are left alone.
void forget(void* p_pAddr) {
    if (!p_pAddr) return;
    TableLock objLock;
    for (size_t i = home(p_pAddr); g_aBlocks[i].pAddr; i = (i + 1) % kSlots) {
        if (g_aBlocks[i].pAddr != p_pAddr) continue;
        g_nLiveBytes -= g_aBlocks[i].nSize;
        --g_nLiveBlocks;
        // Re-inserts the rest of the probe run, so that no later block is cut off.
        g_aBlocks[i].pAddr = nullptr;
        for (size_t j = (i + 1) % kSlots; g_aBlocks[j].pAddr; j = (j + 1) % kSlots) {
            Block stMoved = g_aBlocks[j];
            g_aBlocks[j].pAddr = nullptr;
            size_t k = home(stMoved.pAddr);
            while (g_aBlocks[k].pAddr) k = (k + 1) % kSlots;
            g_aBlocks[k] = stMoved;
        }
        return;
    }
}

}  // namespace

extern "C" void* malloc(size_t p_nSize) {
    void* pBlock = __libc_malloc(p_nSize);
    remember(pBlock, p_nSize);
    return pBlock;
}

extern "C" void* calloc(size_t p_nCount, size_t p_nSize) {
    void* pBlock = __libc_calloc(p_nCount, p_nSize);
    remember(pBlock, p_nCount * p_nSize);
    return pBlock;
}

extern "C" void* realloc(void* p_pOld, size_t p_nSize) {
    forget(p_pOld);
    void* pBlock = __libc_realloc(p_pOld, p_nSize);
    remember(pBlock, p_nSize);
    return pBlock;
}

extern "C" void free(void* p_pBlock) {
    forget(p_pBlock);
    __libc_free(p_pBlock);
}

void* operator new(size_t p_nSize) {
    void* pBlock = malloc(p_nSize ? p_nSize : 1);
    if (!pBlock) throw std::bad_alloc();
    return pBlock;
}

void* operator new[](size_t p_nSize) { return operator new(p_nSize); }
void* operator new(size_t p_nSize, const std::nothrow_t&) noexcept { return malloc(p_nSize); }
void* operator new[](size_t p_nSize, const std::nothrow_t&) noexcept { return malloc(p_nSize); }
void operator delete(void* p_pBlock) noexcept { free(p_pBlock); }
void operator delete[](void* p_pBlock) noexcept { free(p_pBlock); }
void operator delete(void* p_pBlock, size_t) noexcept { free(p_pBlock); }
void operator delete[](void* p_pBlock, size_t) noexcept { free(p_pBlock); }

// The simulated ISP keeps a log of every call, which is not the module's:
// the count stops while the call is in the stand-in.
extern "C" int ia_ioctrl(ia_cmd_e p_eCmd, int p_nOpt, void* p_pVal) {
    using IoctrlFn = int (*)(ia_cmd_e, int, void*);
    static const IoctrlFn s_fnIoctrl = (IoctrlFn)dlsym(RTLD_NEXT, "ia_ioctrl");
    const bool bCounting = g_bCounting.exchange(false);
    const int nRet = s_fnIoctrl(p_eCmd, p_nOpt, p_pVal);
    g_bCounting = bCounting;
    return nRet;
}

namespace {

// The blocks the controller must hold between init and uinit.
size_t mandatedBytes(ISensorController& p_objCtrl) {
    ISensorControllerPeer peer(p_objCtrl);
    const size_t nRows = (size_t)g_stSysConf.nSchemeSum + 1;
    const size_t nPairs = peer.keyValSum();
    const size_t nStyle = g_stSysConf.szUIStyle ? strlen(g_stSysConf.szUIStyle) + 1 : 0;
    return nStyle + nRows * nPairs * sizeof(KeyVal) + nRows * sizeof(KeyVal*) +
           nPairs * sizeof(KeyVal) + (size_t)g_nKeyCmdNum * sizeof(keycmd);
}

// Every start after the first.
void BM_HeapAfterInit(benchmark::State& p_objState) {
    WarmCamera objCamera;
    ISensorController& objCtrl = objCamera.ctrl;
    size_t nLive = 0, nBlocks = 0, nMandated = 0;
    for (auto _ : p_objState) {
        {
            TableLock objLock;
            memset(g_aBlocks, 0, sizeof(g_aBlocks));
            g_nLiveBytes = 0;
            g_nLiveBlocks = 0;
        }
        g_bCounting = true;
        objCtrl.init(sampleModule());
        g_bCounting = false;
        {
            TableLock objLock;
            nLive = g_nLiveBytes;
            nBlocks = g_nLiveBlocks;
        }
        nMandated = mandatedBytes(objCtrl);
        objCtrl.uinit();
        isp_sim::clearCalls();
    }
    p_objState.counters["live_bytes"] = (double)nLive;
    p_objState.counters["live_blocks"] = (double)nBlocks;
    p_objState.counters["mandated_bytes"] = (double)nMandated;
    p_objState.counters["ratio"] = nMandated ? (double)nLive / (double)nMandated : 0;
}
BENCHMARK(BM_HeapAfterInit)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
