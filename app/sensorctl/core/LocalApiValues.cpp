// The owner's operations on values: list, get, set and preview, restore, all, style.
#include <algorithm>

#include "Journal.h"
#include "LocalApiHeld.h"

namespace sensorctl {

void LocalApi::publishValues(const std::vector<KeyValue>& p_vecValues, bool p_bKept) {
    if (!p_vecValues.empty()) publish(valuesChange(p_vecValues, p_bKept));
}

bool LocalApi::heldAlready(int p_nScheme, uint32_t p_nKey, uint32_t p_nValue) {
    // A kept value the scheme holds already changes nothing: the module skips it.
    u32 nOld = 0;
    return p_nScheme >= 0 &&
           m_objSession.controller().getKeyValFromCache(p_nScheme, p_nKey, nOld) >= 0 &&
           nOld == p_nValue;
}

std::vector<StyleParam> LocalApi::currentParams() {
    std::vector<StyleParam> vecParams = withValues(*m_pStyle, m_objSession.controller());
    for (StyleParam& stParam : vecParams) stParam.shownName = m_objNames.nameOf(stParam.id);
    markInactive(m_mapNeeds, vecParams);
    return vecParams;
}

Result<std::vector<StyleParam>> LocalApi::list() {
    Held held(*this);
    return success(currentParams());
}

Result<GetOutcome> LocalApi::get(const std::vector<Given>& p_vecKeys) {
    Held held(*this);
    std::vector<uint32_t> vecKeys;
    if (std::optional<Error> optError = findKeys("get", p_vecKeys, vecKeys))
        return refusal<GetOutcome>(*optError);
    GetOutcome stOut;
    for (uint32_t nKey : vecKeys) {
        int nValue = 0;
        if (m_objSession.controller().getParameter((int)nKey, nValue))
            stOut.values.push_back(keyValue(nKey, nValue));
        else
            stOut.failed.push_back(
                keyFailure("get", m_objNames.nameOf(nKey), because(Why::NoValue)));
    }
    return success(stOut);
}

std::optional<Error> LocalApi::checkPairs(const std::string& p_strOp,
                                          const std::vector<Pair>& p_vecPairs,
                                          std::vector<std::pair<uint32_t, uint32_t>>& p_vecOut) {
    for (const Pair& stPair : p_vecPairs) {
        uint32_t nKey = 0;
        if (std::optional<Error> optError = findKey(p_strOp, stPair.key, nKey)) return optError;
        const StyleParam* pParam = m_pStyle->find(nKey);
        uint32_t nValue = 0;
        Reason stWhy;
        const bool bValid = stPair.value.number
                                ? checkValue(pParam, *stPair.value.number, nValue, stWhy)
                                : parseValue(pParam, stPair.value.text, nValue, stWhy);
        if (!bValid) return keyFailure(p_strOp, m_objNames.nameOf(nKey), stWhy);
        p_vecOut.emplace_back(nKey, nValue);
    }
    return {};
}

void LocalApi::noteInactive(SetOutcome& p_stOut) {
    // The module applies a control that does not apply now; the caller hears so.
    // Only a key the table governs can be inactive, so a set of others reads
    // no values back.
    if (std::none_of(p_stOut.applied.begin(), p_stOut.applied.end(),
                     [&](const KeyValue& v) { return m_mapNeeds.count(v.id) != 0; }))
        return;
    const std::vector<StyleParam> vecParams = currentParams();
    for (const KeyValue& stValue : p_stOut.applied)
        for (const StyleParam& stParam : vecParams)
            if (stParam.id == stValue.id && stParam.inactive) {
                p_stOut.inactive.push_back(because(
                    Why::InactiveApplied,
                    {{"key", stParam.shownName}, {"needs", needsText(stParam.needs, vecParams)}}));
                break;
            }
}

Result<SetOutcome> LocalApi::set(const std::vector<Pair>& p_vecPairs, bool p_bKeep) {
    const std::string strOp = p_bKeep ? "set" : "preview";
    Held held(*this);
    // Every pair is checked before any is applied, so a bad one changes nothing.
    std::vector<std::pair<uint32_t, uint32_t>> vecPairs;
    if (std::optional<Error> optError = checkPairs(strOp, p_vecPairs, vecPairs))
        return refusal<SetOutcome>(*optError);
    SetOutcome stOut;
    std::vector<KeyValue> vecChanged;
    int nScheme = -1;
    m_objSession.controller().getParamScheme(nScheme);
    for (const auto& pair : vecPairs) {
        const bool bSame = p_bKeep && heldAlready(nScheme, pair.first, pair.second);
        const int nResult =
            m_objSession.controller().setParameter((int)pair.first, (int)pair.second, p_bKeep);
        if (nResult != 0) {
            stOut.refused = keyFailure(
                strOp, m_objNames.nameOf(pair.first),
                because(Why::IspRefused, {{"value", std::to_string((int32_t)pair.second)},
                                          {"result", std::to_string(nResult)}}),
                nResult);
            break;
        }
        stOut.applied.push_back(keyValue(pair.first, (int32_t)pair.second));
        if (!bSame) vecChanged.push_back(stOut.applied.back());
    }
    noteInactive(stOut);
    publishValues(vecChanged, p_bKeep);
    return success(stOut);
}

Result<SetOutcome> LocalApi::apply(const std::vector<Pair>& p_vecPairs, bool p_bPersist) {
    Held held(*this);
    std::vector<std::pair<uint32_t, uint32_t>> vecPairs;
    if (std::optional<Error> optError = checkPairs("apply", p_vecPairs, vecPairs))
        return refusal<SetOutcome>(*optError);
    ISensorController& objCtrl = m_objSession.controller();
    int nScheme = -1;
    objCtrl.getParamScheme(nScheme);
    if (p_bPersist) {
        // Refused before anything is applied, so that nothing is left half done.
        Reason stWhy;
        if (nScheme >= 0 && !presets::clearForWrite((uint32_t)nScheme, stWhy))
            return refusal<SetOutcome>(failure("apply", stWhy));
    }
    std::vector<std::pair<uint32_t, int>> vecOld;
    const auto rollBack = [&] {
        for (auto it = vecOld.rbegin(); it != vecOld.rend(); ++it)
            objCtrl.setParameter((int)it->first, it->second, true);
    };
    SetOutcome stOut;
    std::vector<KeyValue> vecChanged;
    for (const auto& pair : vecPairs) {
        const bool bSame = heldAlready(nScheme, pair.first, pair.second);
        int nOld = 0;
        const bool bHadOld = objCtrl.getParameter((int)pair.first, nOld);
        const int nResult = objCtrl.setParameter((int)pair.first, (int)pair.second, true);
        if (nResult != 0) {
            rollBack();
            return refusal<SetOutcome>(keyFailure(
                "apply", m_objNames.nameOf(pair.first),
                because(Why::IspRefusedUndone, {{"value", std::to_string((int32_t)pair.second)},
                                                {"result", std::to_string(nResult)}}),
                nResult));
        }
        // A key the ISP gave no old value for cannot be put back; it still counts as set.
        if (bHadOld) vecOld.emplace_back(pair.first, nOld);
        stOut.applied.push_back(keyValue(pair.first, (int32_t)pair.second));
        if (!bSame) vecChanged.push_back(stOut.applied.back());
    }
    if (p_bPersist) {
        const int nResult = objCtrl.flush();
        if (nResult != 0) {
            rollBack();
            return refusal<SetOutcome>(failure(
                "apply", because(Why::NotWrittenUndone, {{"result", std::to_string(nResult)}}),
                nResult));
        }
    }
    noteInactive(stOut);
    publishValues(vecChanged, true);
    if (p_bPersist) publish(flushed(nScheme));
    return success(stOut);
}

Result<SetOutcome> LocalApi::restore(const std::vector<Given>& p_vecKeys) {
    Held held(*this);
    std::vector<uint32_t> vecKeys;
    if (std::optional<Error> optError = findKeys("restore", p_vecKeys, vecKeys))
        return refusal<SetOutcome>(*optError);
    SetOutcome stOut;
    for (uint32_t nKey : vecKeys) {
        const int nResult = m_objSession.controller().restore((int)nKey);
        if (nResult != 0) {
            stOut.refused =
                keyFailure("restore", m_objNames.nameOf(nKey), because(Why::NotHeld), nResult);
            break;
        }
        int nValue = 0;
        m_objSession.controller().getParameter((int)nKey, nValue);
        stOut.applied.push_back(keyValue(nKey, nValue));
    }
    publishValues(stOut.applied, true);
    return success(stOut);
}

Result<std::string> LocalApi::all() {
    Held held(*this);
    std::string strOut;
    m_objSession.controller().getAllParameters(strOut);
    return success(strOut);
}

Result<std::string> LocalApi::style() {
    Held held(*this);
    return success(m_objSession.controller().getUIStyleFile());
}

}  // namespace sensorctl
