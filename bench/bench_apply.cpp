// Applying a list of 85 records, every pair reaching its handler, with and
// without a debug sign file (every report reads it), and proof that the
// application itself takes nothing from the heap.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <new>
#include <vector>

#include "ControllerPeer.h"
#include "DeviceRoot.h"
#include "ISensorController.h"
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

// A controller as init leaves it: one scheme and the factory row, each
// holding every key of the map, and the map built.
class AppliedController {
  public:
    AppliedController() {
        g_stSysConf.nSchemeSum = 1;
        m_objCtrl.buildKeyCmdMap();
        for (u32 i = 0; i < g_nKeyCmdNum; ++i)
            m_vecList.push_back(KeyVal{g_pKeyCmdMap[i].key, i + 1});
        m_vecBlock.insert(m_vecBlock.end(), m_vecList.begin(), m_vecList.end());
        m_vecBlock.insert(m_vecBlock.end(), m_vecList.begin(), m_vecList.end());
        m_vecRows = {m_vecBlock.data(), m_vecBlock.data() + m_vecList.size()};
        ISensorControllerPeer peer(m_objCtrl);
        peer.rows() = m_vecRows.data();
        peer.factory() = m_vecRows[1];
        peer.keyValSum() = (u32)m_vecList.size();
        peer.curScheme() = 0;
    }

    ~AppliedController() {
        ISensorControllerPeer peer(m_objCtrl);
        m_objCtrl.releaseKeyCmdMap();
        peer.rows() = nullptr;
        peer.factory() = nullptr;
        peer.keyValSum() = 0;
        g_stSysConf.nSchemeSum = 0;
    }

    // Without the cache flag nothing is skipped: every pair reaches its handler.
    int apply() { return m_objCtrl.setParameters(m_vecList.data(), (u32)m_vecList.size(), false); }
    size_t pairs() const { return m_vecList.size(); }

  private:
    ISensorController m_objCtrl;
    std::vector<KeyVal> m_vecList;
    std::vector<KeyVal> m_vecBlock;
    std::vector<KeyVal*> m_vecRows;
};

void applyList(benchmark::State& state, bool p_bSignFile) {
    DeviceRoot objRoot;
    if (p_bSignFile) objRoot.setDebugSign("1\n");
    AppliedController objCtrl;
    if (SNS_SUCCESS != objCtrl.apply()) {
        state.SkipWithError("the list was not applied");
        return;
    }
    g_nAllocations = 0;
    g_nIspCalls = 0;
    for (auto _ : state) {
        g_bCounting = true;
        int nRet = objCtrl.apply();
        g_bCounting = false;
        benchmark::DoNotOptimize(nRet);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)objCtrl.pairs());
    state.counters["heap_allocations"] = (double)g_nAllocations.load();
    state.counters["isp_calls_per_list"] = (double)g_nIspCalls.load() / (double)state.iterations();
    state.counters["allocs_per_list"] = (double)g_nAllocations.load() / (double)state.iterations();
    if (0 != g_nAllocations.load())
        state.SkipWithError("the heap was used while a list was applied");
}

void BM_ApplyList_NoSignFile(benchmark::State& state) { applyList(state, false); }
void BM_ApplyList_SignFileLevel1(benchmark::State& state) { applyList(state, true); }

}  // namespace

BENCHMARK(BM_ApplyList_NoSignFile);
BENCHMARK(BM_ApplyList_SignFileLevel1);

BENCHMARK_MAIN();
