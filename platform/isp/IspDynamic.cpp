/*
 * Answers queries about dynamic parameters from the configured list: which commands are on it, the
 * range of one, and the valid index nearest to a value. The range and correction code find their
 * entry through findDynamic, which returns the first match. Nothing here changes the state or
 * takes its lock, so the caller must hold the lock throughout.
 */
#include "IspDynamic.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace isp_core {

// The callers read these records by place.
static_assert(sizeof(ia_dynamic_params_cmds_st) == 68, "dnaCmdList is 68 bytes");
static_assert(sizeof(ia_dynamic_params_attr_st) == 276, "dnaParamList is 69 words");

const isp_sim::DynamicParam* findDynamic(const State& p_stState, uint32_t p_nCmd) {
    for (const isp_sim::DynamicParam& stParam : p_stState.dynamicParams)
        if (stParam.cmd == p_nCmd) return &stParam;
    return nullptr;
}

void fillCmdList(const State& p_stState, ia_dynamic_params_cmds_st* p_pList) {
    // Clears the places behind the last listed command, which would otherwise keep the caller's
    // old bytes.
    memset(p_pList, 0, sizeof(*p_pList));
    size_t nListed = std::min<size_t>(p_stState.dynamicParams.size(), IA_DNA_CMD_MAX);
    for (size_t i = 0; i < nListed; ++i) p_pList->cmd_list[i] = p_stState.dynamicParams[i].cmd;
    // The count may say more than the list holds: a real library reports its
    // own count, and callers must bound it themselves.
    p_pList->cmd_cnt = p_stState.cmdCount.value_or((int32_t)p_stState.dynamicParams.size());
}

int fillRange(const State& p_stState, uint32_t p_nCmd, ia_dynamic_params_attr_st* p_pAttr) {
    const isp_sim::DynamicParam* pParam = findDynamic(p_stState, p_nCmd);
    if (!pParam) return -1;
    const std::vector<int32_t>& indexes = pParam->validIndexes;
    memset(p_pAttr, 0, sizeof(*p_pAttr));
    p_pAttr->default_value = pParam->defaultValue;
    // An empty list leaves minimum and maximum at 0 from the memset; minmax_element would give end
    // iterators, which must not be dereferenced.
    if (!indexes.empty()) {
        auto bounds = std::minmax_element(indexes.begin(), indexes.end());
        p_pAttr->min_value = *bounds.first;
        p_pAttr->max_value = *bounds.second;
    }
    size_t nWritten = std::min<size_t>(indexes.size(), IA_DNA_INDEX_MAX);
    std::copy(indexes.begin(), indexes.begin() + nWritten, p_pAttr->valid_index);
    auto count = p_stState.validIndexCounts.find(p_nCmd);
    // Counts the whole list unless a count was set for this command, so it can exceed the
    // IA_DNA_INDEX_MAX entries written above.
    p_pAttr->valid_index_num =
        count == p_stState.validIndexCounts.end() ? (int32_t)indexes.size() : count->second;
    return 0;
}

void correctValue(const State& p_stState, uint32_t p_nCmd, uint32_t* p_pValue) {
    const isp_sim::DynamicParam* pParam = findDynamic(p_stState, p_nCmd);
    if (!pParam || pParam->validIndexes.empty()) return;
    // The word is read as signed and widened to 64 bits, so the distances below cannot overflow.
    // With indexes 10 and 20, a value of 15 is 5 from both and becomes 10.
    int64_t nValue = (int32_t)*p_pValue;
    int64_t nBest = pParam->validIndexes.front();
    for (int64_t nIndex : pParam->validIndexes) {
        int64_t nDist = std::llabs(nIndex - nValue), nBestDist = std::llabs(nBest - nValue);
        // Of two indexes at the same distance the lower wins.
        if (nDist < nBestDist || (nDist == nBestDist && nIndex < nBest)) nBest = nIndex;
    }
    *p_pValue = (uint32_t)(int32_t)nBest;
}

}  // namespace isp_core
