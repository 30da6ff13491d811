/*
 * Maps key names to key numbers and back, and suggests names for a misspelt one. build fills two
 * maps from the key-command map and the style: one from lower-case names to keys, one from keys to
 * preferred names. The second also serves as the list of known keys when a number is looked up.
 * The lookups see only what the last build put in.
 */
#include "KeyNames.h"

#include <algorithm>

#include "ISensorController.h"
#include "Numbers.h"
#include "StyleModel.h"

namespace sensorctl {

namespace {

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 text, stay
// as they are.
std::string lower(std::string p_str) {
    for (char& c : p_str)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return p_str;
}

// Counts the single-letter insertions, deletions and replacements between two texts, keeping one
// row of the table at a time. Swapped letters cost two: "gian" to "gain" is 2.
size_t editDistance(const std::string& p_strA, const std::string& p_strB) {
    std::vector<size_t> vecRow(p_strB.size() + 1);
    for (size_t j = 0; j <= p_strB.size(); ++j) vecRow[j] = j;
    for (size_t i = 1; i <= p_strA.size(); ++i) {
        size_t nDiag = vecRow[0];
        vecRow[0] = i;
        for (size_t j = 1; j <= p_strB.size(); ++j) {
            // The old value is saved before it is overwritten, since the next column needs it as
            // its diagonal.
            size_t nUp = vecRow[j];
            vecRow[j] = std::min({vecRow[j] + 1, vecRow[j - 1] + 1,
                                  nDiag + (p_strA[i - 1] == p_strB[j - 1] ? 0 : 1)});
            nDiag = nUp;
        }
    }
    return vecRow[p_strB.size()];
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
        // emplace leaves an existing entry alone, so when two rows share a name the first one
        // keeps it.
        m_mapByName.emplace(lower(strFull), stRow.key);
        m_mapByName.emplace(strShort, stRow.key);
        m_mapShort.emplace(stRow.key, strShort);
    }
    // The style's names are what the UI shows; they win as the preferred name.
    for (const StyleParam& stParam : p_objStyle.params()) {
        if (stParam.name.empty()) {
            // A parameter without a name gets its number as a name unless the map gave it one;
            // either way its number becomes known to find.
            m_mapShort.emplace(stParam.id, std::to_string(stParam.id));
            continue;
        }
        m_mapByName.emplace(lower(stParam.name), stParam.id);
        m_mapShort[stParam.id] = stParam.name;
    }
}

std::optional<uint32_t> KeyNames::find(const std::string& p_strText) const {
    // Names are tried before numbers, so a name made of digits wins over the key of that number.
    auto it = m_mapByName.find(lower(p_strText));
    if (it != m_mapByName.end()) return it->second;
    int64_t nKey = 0;
    std::string strWhy;
    if (parseNumber(p_strText, 0, UINT32_MAX, nKey, strWhy)) return find(nKey);
    return {};
}

std::optional<uint32_t> KeyNames::find(int64_t p_nKey) const {
    // The range is checked before the cast, which would otherwise wrap: 4294967301 would pass for
    // key 5.
    if (p_nKey >= 0 && p_nKey <= UINT32_MAX && m_mapShort.count((uint32_t)p_nKey))
        return (uint32_t)p_nKey;
    return {};
}

std::vector<std::string> KeyNames::nearest(const std::string& p_strText) const {
    const std::string strText = lower(p_strText);
    std::vector<std::pair<size_t, std::string>> vecScored;
    for (const auto& entry : m_mapByName) {
        // Such names from the map were also entered without the prefix, so skipping them keeps two
        // spellings of one row from filling two of the three places.
        if (entry.first.compare(0, 4, "key_") == 0) continue;
        size_t nScore = editDistance(strText, entry.first);
        // A name that holds the text is as good as a near spelling.
        if (!strText.empty() && entry.first.find(strText) != std::string::npos)
            nScore = std::min<size_t>(nScore, 1);
        vecScored.emplace_back(nScore, entry.first);
    }
    std::sort(vecScored.begin(), vecScored.end());
    std::vector<std::string> vecOut;
    // Longer texts may differ more. "bright" allows a score of 3; "brightness" is 4 edits away but
    // holds the text, so it scores 1 and is offered.
    const size_t nLimit = std::max<size_t>(2, strText.size() / 2);
    for (const auto& entry : vecScored) {
        if (vecOut.size() == 3 || entry.first > nLimit) break;
        vecOut.push_back(entry.second);
    }
    return vecOut;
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
