/*
 * Works out the words that can stand where a partly typed one is. allCandidates picks the source
 * from the words before it (commands, an option's value, options, keywords, files, keys or pairs),
 * and completeWord then keeps those that start as the typed word does. A flag passed down by
 * reference tells that a candidate is only part of a word, such as a folder. Without an Api the
 * sources that need the camera add nothing. printCompletion is the same path for a script, one
 * candidate a line.
 */
#include "Completion.h"

#include <string.h>
#include <strings.h>

#include <filesystem>

#include "Commands.h"

namespace sensorctl {

namespace {

namespace fs = std::filesystem;

void addNames(const std::vector<CommandInfo>& p_vecList, std::vector<std::string>& p_vecAll) {
    for (const CommandInfo& stInfo : p_vecList) p_vecAll.push_back(stInfo.name);
}

// The files and folders that the typed path can go on with; a folder ends in
// '/' and goes on.
void addFiles(const std::string& p_strWord, std::vector<std::string>& p_vecAll, bool& p_bGoesOn) {
    // "conf/se" splits into "conf/" and "se", and a folder "sets" in there becomes "conf/sets/".
    // The typed folder stays in front because completeWord compares the whole word. Without a
    // slash "." is listed, but no "./" is put before the names.
    const size_t nSlash = p_strWord.rfind('/');
    const std::string strDir = nSlash == std::string::npos ? "" : p_strWord.substr(0, nSlash + 1);
    const std::string strBase = p_strWord.substr(strDir.size());
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: it just adds no
    // candidates.
    for (auto it = fs::directory_iterator(strDir.empty() ? "." : strDir, ec);
         !ec && it != fs::end(it); it.increment(ec)) {
        const std::string strName = it->path().filename().string();
        // Hidden names only when asked for, as shells do.
        if (strName[0] == '.' && strBase.compare(0, 1, ".") != 0) continue;
        // Letter case counts for files, unlike in the looser comparison that completeWord makes
        // afterwards.
        if (strName.compare(0, strBase.size(), strBase) != 0) continue;
        const bool bFolder = it->is_directory(ec);
        p_vecAll.push_back(strDir + strName + (bFolder ? "/" : ""));
        // One folder among the matches sets the flag for the whole answer, even when plain files
        // match too.
        p_bGoesOn = p_bGoesOn || bFolder;
    }
}

const FlagInfo* flagOf(const CommandInfo& p_stInfo, const std::string& p_strWord) {
    for (const FlagInfo& stFlag : p_stInfo.flags)
        if (p_strWord == stFlag.name) return &stFlag;
    return nullptr;
}

std::vector<std::string> allCandidates(Api* p_pApi, const std::vector<std::string>& p_vecBefore,
                                       const std::string& p_strWord, bool p_bCommandLine,
                                       bool& p_bGoesOn) {
    std::vector<std::string> vecAll;
    // The order of the tests matters: an option's value is looked at before a leading "-", and
    // both before keywords and arguments. Apart from files, the candidates are returned
    // unfiltered.
    if (p_vecBefore.empty()) {
        addNames(commandList(), vecAll);
        if (p_bCommandLine) addNames(programList(), vecAll);
        return vecAll;
    }
    const CommandInfo* pInfo = infoOf(p_vecBefore[0]);
    if (!pInfo) return vecAll;
    // The value of an option that takes one: a file, or a language the camera has.
    if (const FlagInfo* pFlag =
            p_vecBefore.size() > 1 ? flagOf(*pInfo, p_vecBefore.back()) : nullptr;
        pFlag && pFlag->arg) {
        // After an option that takes a value nothing else is offered: a kind of value other than
        // these two gives an empty list, not keys or keywords.
        if (strcmp(pFlag->arg, "FILE") == 0) addFiles(p_strWord, vecAll, p_bGoesOn);
        if (strcmp(pFlag->arg, "LANG") == 0 && p_pApi) vecAll = p_pApi->languageTags().value;
        return vecAll;
    }
    // An empty word does not match here, so options are offered only once a "-" is typed.
    if (p_strWord.compare(0, 1, "-") == 0) {
        for (const FlagInfo& stFlag : pInfo->flags) vecAll.push_back(stFlag.name);
        vecAll.push_back("--help");
        return vecAll;
    }
    vecAll.insert(vecAll.end(), pInfo->keywords.begin(), pInfo->keywords.end());
    switch (pInfo->completes) {
        case Completes::Commands:
            addNames(commandList(), vecAll);
            addNames(programList(), vecAll);
            break;
        case Completes::Files:
            addFiles(p_strWord, vecAll, p_bGoesOn);
            break;
        case Completes::Keys:
            if (p_pApi) {
                const std::vector<std::string> vecKeys = p_pApi->keyNames().value;
                vecAll.insert(vecAll.end(), vecKeys.begin(), vecKeys.end());
            }
            break;
        case Completes::Pairs:
            if (!p_pApi) break;
            // For "exposure_mode=ma" the choices are looked up under "exposure_mode", and each
            // gets "exposure_mode=" back in front, since the filter compares the whole word.
            // Before the "=" is typed, key names are offered instead.
            if (const size_t nEq = p_strWord.find('='); nEq != std::string::npos) {
                const std::string strKey = p_strWord.substr(0, nEq + 1);
                for (const std::string& strChoice :
                     p_pApi->choiceNames(given(p_strWord.substr(0, nEq))).value)
                    vecAll.push_back(strKey + strChoice);
            } else {
                for (const std::string& strName : p_pApi->keyNames().value)
                    vecAll.push_back(strName + "=");
                p_bGoesOn = true;
            }
            break;
        case Completes::Nothing:
            break;
    }
    return vecAll;
}

}  // namespace

Completion completeWord(Api* p_pApi, const std::vector<std::string>& p_vecBefore,
                        const std::string& p_strWord, bool p_bCommandLine) {
    Completion stResult;
    for (std::string& strWord :
         allCandidates(p_pApi, p_vecBefore, p_strWord, p_bCommandLine, stResult.goesOn))
        if (strncasecmp(strWord.c_str(), p_strWord.c_str(), p_strWord.size()) == 0)
            stResult.words.push_back(std::move(strWord));
    return stResult;
}

void printCompletion(Api* p_pApi, const std::vector<std::string>& p_vecWords, std::ostream& p_out) {
    // Must come first: end() - 1 below is not valid on an empty vector. The words "set" and "bri"
    // become the list before, "set", and the typed word, "bri".
    if (p_vecWords.empty()) return;
    const Completion stCompletion =
        completeWord(p_pApi, std::vector<std::string>(p_vecWords.begin(), p_vecWords.end() - 1),
                     p_vecWords.back(), true);
    for (const std::string& strWord : stCompletion.words) p_out << strWord << "\n";
}

}  // namespace sensorctl
