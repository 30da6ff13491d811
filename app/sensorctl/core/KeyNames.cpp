/*
 * Links key names and numbers in both directions. build fills one map from lower-case names to
 * keys and one from keys to a preferred name; the lookups read these, so it has to run first. The
 * second map also settles which numbers count as known.
 */
#include "KeyNames.h"

#include <algorithm>

#include "ISensorController.h"
#include "Nearest.h"
#include "Numbers.h"
#include "StyleModel.h"

namespace sensorctl {

namespace {

std::string lower(std::string p_str) {
    for (char& c : p_str)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return p_str;
}

}  // namespace

void KeyNames::build(const StyleModel& p_objStyle) {
    m_mapByName.clear();
    m_mapShort.clear();
    for (u32 i = 0; g_pKeyCmdMap && i < g_nKeyCmdNum; ++i) {
        const keycmd& stRow = g_pKeyCmdMap[i];
        const std::string strFull = stRow.key_name;
        if (strFull.empty()) continue;
        std::string strShort = lower(strFull);
        if (strShort.compare(0, 4, "key_") == 0) strShort.erase(0, 4);
        // "KEY_BRIGHTNESS" is stored as "key_brightness" and "brightness". emplace keeps an
        // existing entry, so the earlier row wins a shared name.
        m_mapByName.emplace(lower(strFull), stRow.key);
        m_mapByName.emplace(strShort, stRow.key);
        m_mapShort.emplace(stRow.key, strShort);
    }
    // The style's names are what the UI shows; they win as the preferred name.
    for (const StyleParam& stParam : p_objStyle.params()) {
        if (stParam.name.empty()) {
            // A nameless parameter gets its number as name unless the map gave one; either way its
            // number is now known.
            m_mapShort.emplace(stParam.id, std::to_string(stParam.id));
            continue;
        }
        m_mapByName.emplace(lower(stParam.name), stParam.id);
        m_mapShort[stParam.id] = stParam.name;
    }
}

std::optional<uint32_t> KeyNames::find(const std::string& p_strText) const {
    // Names go before numbers, so a name made of digits wins.
    auto it = m_mapByName.find(lower(p_strText));
    if (it != m_mapByName.end()) return it->second;
    int64_t nKey = 0;
    Reason stWhy;
    if (parseNumber(p_strText, 0, UINT32_MAX, nKey, stWhy)) return find(nKey);
    return {};
}

std::optional<uint32_t> KeyNames::find(int64_t p_nKey) const {
    // The range is checked before the cast, which would turn 4294967296 into 0.
    if (p_nKey >= 0 && p_nKey <= UINT32_MAX && m_mapShort.count((uint32_t)p_nKey))
        return (uint32_t)p_nKey;
    return {};
}

std::vector<std::string> KeyNames::nearest(const std::string& p_strText) const {
    std::vector<std::string> vecNames;
    for (const auto& entry : m_mapByName)
        if (entry.first.compare(0, 4, "key_") != 0) vecNames.push_back(entry.first);
    return nearestOf(lower(p_strText), vecNames);
}

std::string KeyNames::nameOf(uint32_t p_nKey) const {
    auto it = m_mapShort.find(p_nKey);
    return it == m_mapShort.end() ? std::to_string(p_nKey) : it->second;
}

std::vector<std::string> KeyNames::names() const {
    std::vector<std::string> vecOut;
    for (const auto& entry : m_mapByName) vecOut.push_back(entry.first);
    return vecOut;
}

}  // namespace sensorctl
