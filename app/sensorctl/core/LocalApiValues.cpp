// The owner's operations on values: list, get, set and preview, restore, all, style.
#include "LocalApiHeld.h"

namespace sensorctl {

void LocalApi::publishValues(const std::vector<KeyValue>& p_vecValues, bool p_bKept) {
    if (!p_vecValues.empty()) publish(valuesChange(p_vecValues, p_bKept));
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
                keyFailure("get", m_objNames.nameOf(nKey), "the ISP gave no value"));
    }
    return success(stOut);
}

Result<SetOutcome> LocalApi::set(const std::vector<Pair>& p_vecPairs, bool p_bKeep) {
    const std::string strOp = p_bKeep ? "set" : "preview";
    Held held(*this);
    // Every pair is checked before any is applied, so a bad one changes nothing.
    std::vector<std::pair<uint32_t, uint32_t>> vecPairs;
    for (const Pair& stPair : p_vecPairs) {
        uint32_t nKey = 0;
        if (std::optional<Error> optError = findKey(strOp, stPair.key, nKey))
            return refusal<SetOutcome>(*optError);
        const StyleParam* pParam = m_pStyle->find(nKey);
        uint32_t nValue = 0;
        std::string strWhy;
        const bool bValid = stPair.value.number
                                ? checkValue(pParam, *stPair.value.number, nValue, strWhy)
                                : parseValue(pParam, stPair.value.text, nValue, strWhy);
        if (!bValid) return refusal<SetOutcome>(keyFailure(strOp, m_objNames.nameOf(nKey), strWhy));
        vecPairs.emplace_back(nKey, nValue);
    }
    SetOutcome stOut;
    std::vector<KeyValue> vecChanged;
    int nScheme = -1;
    m_objSession.controller().getParamScheme(nScheme);
    for (const auto& pair : vecPairs) {
        // A kept value the scheme holds already changes nothing: the module skips it.
        u32 nOld = 0;
        const bool bSame =
            p_bKeep && nScheme >= 0 &&
            m_objSession.controller().getKeyValFromCache(nScheme, pair.first, nOld) >= 0 &&
            nOld == pair.second;
        const int nResult =
            m_objSession.controller().setParameter((int)pair.first, (int)pair.second, p_bKeep);
        if (nResult != 0) {
            stOut.refused = keyFailure(strOp, m_objNames.nameOf(pair.first),
                                       "the ISP refused " + std::to_string((int32_t)pair.second) +
                                           " (result " + std::to_string(nResult) + ")",
                                       nResult);
            break;
        }
        stOut.applied.push_back(keyValue(pair.first, (int32_t)pair.second));
        if (!bSame) vecChanged.push_back(stOut.applied.back());
    }
    // The module applies a control that does not apply now; the caller hears so.
    if (!m_mapNeeds.empty() && !stOut.applied.empty()) {
        const std::vector<StyleParam> vecParams = currentParams();
        for (const KeyValue& stValue : stOut.applied)
            for (const StyleParam& stParam : vecParams)
                if (stParam.id == stValue.id && stParam.inactive) {
                    stOut.inactive.push_back(stParam.shownName + ": " +
                                             needsText(stParam.needs, vecParams));
                    break;
                }
    }
    publishValues(vecChanged, p_bKeep);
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
            stOut.refused = keyFailure("restore", m_objNames.nameOf(nKey),
                                       "the current scheme does not hold it", nResult);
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
