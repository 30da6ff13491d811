// Applying plain pairs against their floor, with and without a debug sign
// file (every report reads it) and the cache flag, and proof that the
// application itself takes nothing from the heap.
//
// The floor of a pair is what it must do:
//   1. three reports (the set line and the handler's two), each reading the
//      sign file afresh: TXFile's open of it for reading (non-blocking,
//      regular files only: open, fstat) and, when it is there, its two lines
//      (read) and the close;
//   2. the pair's one ISP call, ia_ioctrl with the key's command and SET.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "DeviceRoot.h"
#include "FloorRatio.h"
#include "ISensorController.h"
#include "TXFile.h"
#include "ia_ctrl.h"
#include "sensor.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<bool> g_bCounting{false};
std::atomic<long> g_nAllocations{0};
std::atomic<long> g_nIspCalls{0};

void noteAllocation() {
    if (g_bCounting.load(std::memory_order_relaxed))
        g_nAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// Every heap request of the process, C and C++, passes one of these.
extern "C" void* malloc(size_t p_nSize) {
    noteAllocation();
    return __libc_malloc(p_nSize);
}

extern "C" void* calloc(size_t p_nCount, size_t p_nSize) {
    noteAllocation();
    return __libc_calloc(p_nCount, p_nSize);
}

extern "C" void* realloc(void* p_pOld, size_t p_nSize) {
    noteAllocation();
    return __libc_realloc(p_pOld, p_nSize);
}

void* operator new(size_t p_nSize) {
    noteAllocation();
    void* pBlock = __libc_malloc(p_nSize ? p_nSize : 1);
    if (!pBlock) throw std::bad_alloc();
    return pBlock;
}

void* operator new[](size_t p_nSize) { return operator new(p_nSize); }
void operator delete(void* p_pBlock) noexcept { __libc_free(p_pBlock); }
void operator delete[](void* p_pBlock) noexcept { __libc_free(p_pBlock); }
void operator delete(void* p_pBlock, size_t) noexcept { __libc_free(p_pBlock); }
void operator delete[](void* p_pBlock, size_t) noexcept { __libc_free(p_pBlock); }

// Stands in for the ISP library, so that the count shows the module's own
// allocations and not those of the simulated ISP's call log.
extern "C" int ia_ioctrl(ia_cmd_e, int, void*) {
    g_nIspCalls.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

namespace {

// A controller as init leaves it, holding only plain keys (doIaCmd under the
// key's own command number): one scheme and the factory row, then the map
// and its index built.
class AppliedController {
  public:
    AppliedController() {
        g_stSysConf.nSchemeSum = 1;
        m_objCtrl.buildKeyCmdMap();
        for (u32 i = 0; i < g_nKeyCmdNum; ++i) {
            const keycmd& stRow = g_pKeyCmdMap[i];
            if (stRow.func != &ISensorController::doIaCmd || stRow.ia_cmd != stRow.key) continue;
            m_vecLists[0].push_back(KeyVal{stRow.key, i + 1});
            m_vecLists[1].push_back(KeyVal{stRow.key, i + 2});
        }
        m_vecBlock.insert(m_vecBlock.end(), m_vecLists[0].begin(), m_vecLists[0].end());
        m_vecBlock.insert(m_vecBlock.end(), m_vecLists[0].begin(), m_vecLists[0].end());
        m_vecRows = {m_vecBlock.data(), m_vecBlock.data() + pairs()};
        ISensorControllerPeer peer(m_objCtrl);
        peer.rows() = m_vecRows.data();
        peer.factory() = m_vecRows[1];
        peer.keyValSum() = (u32)pairs();
        peer.curScheme() = 0;
        // Again, now that the rows exist, as init builds it after loading them.
        m_objCtrl.buildKeyCmdMap();
    }

    ~AppliedController() {
        ISensorControllerPeer peer(m_objCtrl);
        m_objCtrl.releaseKeyCmdMap();
        peer.rows() = nullptr;
        peer.factory() = nullptr;
        peer.keyValSum() = 0;
        g_stSysConf.nSchemeSum = 0;
    }

    // With the cache flag, the two lists take turns so that no pair is in
    // force already: every pair reaches its handler either way.
    int apply(bool p_bCache) {
        m_nTurn ^= 1;
        KeyVal* pList = m_vecLists[p_bCache ? m_nTurn : 0].data();
        return m_objCtrl.setParameters(pList, (u32)pairs(), p_bCache);
    }
    std::vector<KeyVal>& list() { return m_vecLists[m_nTurn]; }
    size_t pairs() const { return m_vecLists[0].size(); }

  private:
    ISensorController m_objCtrl;
    std::vector<KeyVal> m_vecLists[2];
    std::vector<KeyVal> m_vecBlock;
    std::vector<KeyVal*> m_vecRows;
    int m_nTurn = 0;
};

// Step 1 for one report.
void floorReport(const char* p_szSign) {
    TXFile objFile;
    if (!objFile.open(p_szSign, TXFile::modeRead)) return;
    std::string strLevel = TXFile::ReadOneLine(objFile.getFileHandle());
    std::string strAssert = TXFile::ReadOneLine(objFile.getFileHandle());
    benchmark::DoNotOptimize(strLevel);
    benchmark::DoNotOptimize(strAssert);
    objFile.close();
}

// A plain pair's floor: its three reports (the set line and the handler's
// two) and its ISP call.
void floorList(std::vector<KeyVal>& p_vecList, const char* p_szSign) {
    for (KeyVal& stPair : p_vecList) {
        for (int i = 0; i < 3; ++i) floorReport(p_szSign);
        benchmark::DoNotOptimize(ia_ioctrl((ia_cmd_e)stPair.key, IA_CMD_OPT_SET, &stPair.value));
    }
}

// Arg 0: a debug sign file (level 1, abort off) or none; Arg 1: the cache flag.
void BM_ApplyPair(benchmark::State& p_objState) {
    DeviceRoot objRoot;
    const bool bSign = 0 != p_objState.range(0);
    const bool bCache = 0 != p_objState.range(1);
    if (bSign) objRoot.setDebugSign("1\n0\n");
    const std::string strSign = objRoot.path("/mnt/mtd/sign/Debug.sign");
    AppliedController objCtrl;
    if (SNS_SUCCESS != objCtrl.apply(bCache) || SNS_SUCCESS != objCtrl.apply(bCache)) {
        p_objState.SkipWithError("the list was not applied");
        return;
    }
    g_nAllocations = 0;
    g_nIspCalls = 0;
    floor_ratio::run(
        p_objState,
        [&] {
            g_bCounting = true;
            benchmark::DoNotOptimize(objCtrl.apply(bCache));
            g_bCounting = false;
        },
        [&] { floorList(objCtrl.list(), strSign.c_str()); }, (double)objCtrl.pairs());
    p_objState.counters["pairs"] = (double)objCtrl.pairs();
    p_objState.counters["allocs"] = (double)g_nAllocations.load();
    // Module and floor each make one call per pair.
    p_objState.counters["isp_calls_per_pair"] =
        (double)g_nIspCalls.load() / (2.0 * (double)p_objState.iterations() * objCtrl.pairs());
    if (0 != g_nAllocations.load())
        p_objState.SkipWithError("the heap was used while a list was applied");
}

}  // namespace

BENCHMARK(BM_ApplyPair)
    ->ArgNames({"sign", "cache"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime();

BENCHMARK_MAIN();
