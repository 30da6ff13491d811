/*
 * Reads pairs of language files into memory and lends heap copies of them to the module through
 * the global g_stSysConf. load() comes first, because install() publishes just what load() kept;
 * uninstall() withdraws the table and frees the remaining copies. Entries and texts sit in two
 * vectors matched by index, and the lookups walk the entries alone.
 */
#include "UiLanguages.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>

#include "LangText.h"
#include "Numbers.h"

namespace sensorctl {

namespace {

// The module releases the texts with free().
char* heapText(const std::string& p_strText) {
    char* szText = static_cast<char*>(calloc(p_strText.size() + 1, 1));
    if (szText) memcpy(szText, p_strText.c_str(), p_strText.size() + 1);
    return szText;
}

std::string lowerCase(std::string p_str) {
    // Changes ASCII letters only, so the result does not depend on the locale.
    for (char& c : p_str)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return p_str;
}

// "zh" of "zh-CN".
std::string primaryOf(const std::string& p_strTag) {
    // A tag with neither separator is kept whole, since find_first_of() then gives npos: "EN"
    // becomes "en".
    return lowerCase(p_strTag.substr(0, p_strTag.find_first_of("-_")));
}

}  // namespace

void UiLanguages::load(const std::string& p_strDir, std::vector<std::string>& p_vecNotes) {
    // The module's table must not go on offering the previous languages; install() has to follow
    // before it sees the new ones.
    uninstall();
    m_vecEntries.clear();
    m_vecTexts.clear();
    std::error_code ec;
    std::vector<std::string> vecPaths;
    for (const auto& entry : std::filesystem::directory_iterator(p_strDir, ec))
        if (entry.path().extension() == ".lang") vecPaths.push_back(entry.path().string());
    // A folder that does not exist simply means no languages; other errors are noted.
    if (ec && ec != std::errc::no_such_file_or_directory)
        p_vecNotes.push_back("language: " + p_strDir + ": " + ec.message());
    // Directory order is unspecified. Sorting the paths makes the same file win each time two
    // claim one id.
    std::sort(vecPaths.begin(), vecPaths.end());

    std::vector<std::pair<LanguageEntry, Texts>> vecFound;
    for (const std::string& strPath : vecPaths) {
        // 5 is the length of ".lang": "zh-CN.lang" pairs with "zh-CN.common".
        const std::string strCommonPath = strPath.substr(0, strPath.size() - 5) + ".common";
        Texts stTexts;
        LangText stLang, stCommon;
        std::string strWhy;
        if (!readLangFile(strPath, stTexts.language, stLang, strWhy)) {
            p_vecNotes.push_back("language: " + strPath + ": " + strWhy + "; left out");
            continue;
        }
        if (!readLangFile(strCommonPath, stTexts.common, stCommon, strWhy)) {
            p_vecNotes.push_back("language: " + strCommonPath + ": " + strWhy + "; left out");
            continue;
        }
        LanguageEntry stEntry;
        int64_t nId = 0;
        Reason stWhy;
        if (!parseNumber(stLang.find("language.id").value_or(""), 0, INT32_MAX, nId, stWhy)) {
            p_vecNotes.push_back("language: " + strPath + ": language.id: " + stWhy.text +
                                 "; left out");
            continue;
        }
        stEntry.id = (int)nId;
        // Without a tag of its own the language takes the file's name, "zh-CN" for "zh-CN.lang",
        // and without a name it shows the tag.
        stEntry.tag =
            stLang.find("language.tag").value_or(std::filesystem::path(strPath).stem().string());
        stEntry.name = stLang.find("language.name").value_or(stEntry.tag);
        auto itSame = std::find_if(vecFound.begin(), vecFound.end(),
                                   [&](const auto& p_found) { return p_found.first.id == nId; });
        if (itSame != vecFound.end()) {
            p_vecNotes.push_back("language: " + strPath + ": language.id " + std::to_string(nId) +
                                 " is taken by " + itSame->first.tag + "; left out");
            continue;
        }
        vecFound.emplace_back(std::move(stEntry), std::move(stTexts));
    }
    // Entry and texts are sorted as pairs and split only afterwards, which keeps both vectors in
    // step for install().
    std::sort(vecFound.begin(), vecFound.end(),
              [](const auto& a, const auto& b) { return a.first.id < b.first.id; });
    for (auto& found : vecFound) {
        m_vecEntries.push_back(std::move(found.first));
        m_vecTexts.push_back(std::move(found.second));
    }
}

void UiLanguages::install() {
    if (m_vecEntries.empty()) return;
    // The table still points at this array, so there is nothing to do. Otherwise uninstall() below
    // frees what an earlier install left before the records are rebuilt.
    if (!m_vecRecords.empty() && g_stSysConf.pstLanguage == m_vecRecords.data()) return;
    uninstall();
    // Sized once, before the address is published: growing the vector later could move the array
    // the module points to.
    m_vecRecords.assign(m_vecEntries.size(), UILanguage{});
    for (size_t i = 0; i < m_vecEntries.size(); ++i) {
        m_vecRecords[i].nLanguageId = m_vecEntries[i].id;
        m_vecRecords[i].szUILanguage = heapText(m_vecTexts[i].language);
        m_vecRecords[i].szUICommon = heapText(m_vecTexts[i].common);
    }
    g_stSysConf.pstLanguage = m_vecRecords.data();
    g_stSysConf.nLanguageSum = (u32)m_vecRecords.size();
}

void UiLanguages::uninstall() {
    // The table is cleared only while it is still this one, so another that has taken its place is
    // left alone. The empty check matters because an empty vector's data() may be null and equal a
    // table already cleared.
    if (g_stSysConf.pstLanguage == m_vecRecords.data() && !m_vecRecords.empty()) {
        g_stSysConf.pstLanguage = nullptr;
        g_stSysConf.nLanguageSum = 0;
    }
    // The module's release clears the texts it frees; whatever is left is ours to free.
    for (UILanguage& stRecord : m_vecRecords) {
        free(stRecord.szUILanguage);
        free(stRecord.szUICommon);
    }
    m_vecRecords.clear();
}

// Exact in letter case and digits: "1" finds id 1, "01" does not.
const LanguageEntry* UiLanguages::find(const std::string& p_strIdOrTag) const {
    for (const LanguageEntry& stEntry : m_vecEntries)
        if (stEntry.tag == p_strIdOrTag || std::to_string(stEntry.id) == p_strIdOrTag)
            return &stEntry;
    return nullptr;
}

// Tries the exact entry, then the tag in any case, then the primary part, so a close match is
// never passed over for a looser one. Among several of one language the lowest id wins, as the
// entries are in id order.
const LanguageEntry* UiLanguages::match(const std::string& p_strAsked) const {
    if (const LanguageEntry* pEntry = find(p_strAsked)) return pEntry;
    const std::string strAsked = lowerCase(p_strAsked);
    for (const LanguageEntry& stEntry : m_vecEntries)
        if (lowerCase(stEntry.tag) == strAsked) return &stEntry;
    for (const LanguageEntry& stEntry : m_vecEntries)
        if (!strAsked.empty() && primaryOf(stEntry.tag) == primaryOf(strAsked)) return &stEntry;
    return nullptr;
}

std::string UiLanguages::listed() const {
    std::string strOut;
    for (const LanguageEntry& stEntry : m_vecEntries)
        strOut +=
            (strOut.empty() ? "" : ", ") + stEntry.tag + " (" + std::to_string(stEntry.id) + ")";
    return strOut.empty() ? "none" : strOut;
}

}  // namespace sensorctl
