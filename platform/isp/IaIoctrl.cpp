// The library's one entry point: every call is checked against the injected
// failures, carried out on the simulated state and logged.
#include <string.h>

#include <algorithm>

#include "IspDynamic.h"
#include "IspLens.h"
#include "IspState.h"

namespace {

using isp_core::State;

const int kFailed = -1;

// Looks for an entry under the exact option first and then for one under option -1, which stands
// for every option. With entries (770, -1) and (770, IA_CMD_OPT_GET), a GET takes the second and a
// SET the first. The pointer goes into the state's map, so it holds only while the lock is kept.
const isp_core::Failure* failureOf(const State& p_stState, uint32_t p_nCmd, int p_nOpt) {
    auto it = p_stState.failures.find({p_nCmd, p_nOpt});
    if (it == p_stState.failures.end()) it = p_stState.failures.find({p_nCmd, -1});
    return it == p_stState.failures.end() ? nullptr : &it->second;
}

// What a call hands in: the value or the whole record of a SET, the value to
// correct; the other options only receive.
std::vector<uint32_t> givenWords(State& p_stState, uint32_t p_nCmd, int p_nOpt,
                                 const void* p_pData) {
    const uint32_t* pWords = (const uint32_t*)p_pData;
    if (p_nOpt == IA_CMD_OPT_SET) {
        isp_core::RecordSlot slot = isp_core::recordSlot(p_stState, p_nCmd);
        // A SET on a day/night command reads the whole record from the caller's buffer, four words
        // for 149 to 152 and two for 145 and 146; other commands read one.
        return std::vector<uint32_t>(pWords, pWords + (slot.words ? slot.count : 1));
    }
    if (p_nOpt == IA_CMD_OPT_CORRECT_PARAM) return {*pWords};
    return {};
}

// The record test comes first, so a SET of 150 replaces all four time words, not just its own.
// Lens commands come next, as they clamp and move positions; what lensSet turns down is stored as
// a plain value.
void doSet(State& p_stState, uint32_t p_nCmd, const uint32_t* p_pData) {
    isp_core::RecordSlot slot = isp_core::recordSlot(p_stState, p_nCmd);
    if (slot.words)
        std::copy(p_pData, p_pData + slot.count, slot.words);
    else if (!isp_core::lensSet(p_stState, p_nCmd, *p_pData))
        isp_core::storeValue(p_stState, p_nCmd, *p_pData);
}

void copyVersion(const std::string& p_strText, char* p_pBuf) {
    // Leaves room for the terminator, so a longer text is cut. Bytes behind the terminator keep
    // what the caller had there.
    size_t nLen = std::min<size_t>(p_strText.size(), IA_CAMERA_VERSION_LEN - 1);
    memcpy(p_pBuf, p_strText.data(), nLen);
    p_pBuf[nLen] = '\0';
}

// Only records and single values are copied to p_words; the log entry of a command list or version
// query carries no words.
void doGet(State& p_stState, uint32_t p_nCmd, void* p_pData, std::vector<uint32_t>& p_words) {
    if (p_nCmd == IA_CMD_DYNAMIC_PARAMS_CMDS_GET) {
        isp_core::fillCmdList(p_stState, (ia_dynamic_params_cmds_st*)p_pData);
    } else if (p_nCmd == IA_CMD_CAMERA_VERSION) {
        copyVersion(p_stState.versionText, (char*)p_pData);
    } else if (isp_core::RecordSlot slot = isp_core::recordSlot(p_stState, p_nCmd); slot.words) {
        // As on the camera, a day/night command answers its whole record.
        std::copy(slot.words, slot.words + slot.count, (uint32_t*)p_pData);
        p_words.assign(slot.words, slot.words + slot.count);
    } else {
        uint32_t nValue = isp_core::valueOf(p_stState, p_nCmd);
        *(uint32_t*)p_pData = nValue;
        p_words = {nValue};
    }
}

int dispatch(State& p_stState, uint32_t p_nCmd, int p_nOpt, void* p_pData,
             std::vector<uint32_t>& p_words) {
    // Comes before the null check and before any change: an injected failure gives its own code
    // even without a buffer, and the state stays as it was.
    if (const isp_core::Failure* pFailure = failureOf(p_stState, p_nCmd, p_nOpt)) {
        // Must run before the next line overwrites the first word, or the log would show the
        // injected word instead of the one the caller passed.
        if (p_pData) p_words = givenWords(p_stState, p_nCmd, p_nOpt, p_pData);
        if (p_pData && pFailure->left) *(uint32_t*)p_pData = *pFailure->left;
        return pFailure->code;
    }
    if (!p_pData) return kFailed;
    switch (p_nOpt) {
        case IA_CMD_OPT_SET:
            p_words = givenWords(p_stState, p_nCmd, p_nOpt, p_pData);
            doSet(p_stState, p_nCmd, (const uint32_t*)p_pData);
            return 0;
        case IA_CMD_OPT_GET:
            doGet(p_stState, p_nCmd, p_pData, p_words);
            return 0;
        case IA_CMD_OPT_GET_PARAM_RNAGE:
            return isp_core::fillRange(p_stState, p_nCmd, (ia_dynamic_params_attr_st*)p_pData);
        case IA_CMD_OPT_CORRECT_PARAM:
            isp_core::correctValue(p_stState, p_nCmd, (uint32_t*)p_pData);
            // Logs the corrected value, whereas a CORRECT_PARAM that meets an injected failure
            // logs the value as given.
            p_words = {*(const uint32_t*)p_pData};
            return 0;
        case IA_CMD_OPT_GET_EXEC_STATUS: {
            auto it = p_stState.execStatus.find(p_nCmd);
            int32_t nStatus = it == p_stState.execStatus.end() ? 0 : it->second;
            *(int32_t*)p_pData = nStatus;
            p_words = {(uint32_t)nStatus};
            return 0;
        }
        default:
            return kFailed;
    }
}

}  // namespace

extern "C" int ia_ioctrl(ia_cmd_e p_eCmd, int p_nOpt, void* p_pData) {
    // Held until the call is logged, so the log's order is the order in which calls took effect.
    // Failed calls are logged as well.
    std::lock_guard<std::mutex> guard(isp_core::stateLock());
    State& stState = isp_core::state();
    isp_sim::Call stCall{(uint32_t)p_eCmd, p_nOpt, {}};
    int nResult = dispatch(stState, stCall.cmd, p_nOpt, p_pData, stCall.words);
    isp_core::logCall(stState, std::move(stCall));
    return nResult;
}
