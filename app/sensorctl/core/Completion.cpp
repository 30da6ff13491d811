/*
 * Works out which words a partly typed command line can go on with. allCandidates gathers what
 * fits the position: command names for the first word, later the flags, keys or choices that the
 * command in front takes. completeWord keeps those that begin with the typed text, and
 * printCompletion writes them out one a line.
 */
#include "Completion.h"

#include <strings.h>

#include "Commands.h"

namespace sensorctl {

namespace {

std::vector<std::string> allCandidates(Api* p_pApi, const std::vector<std::string>& p_vecBefore,
                                       const std::string& p_strWord, bool& p_bGoesOn) {
    std::vector<std::string> vecAll;
    if (p_vecBefore.empty()) {
        for (const CommandInfo& stInfo : commandList()) vecAll.push_back(stInfo.name);
        return vecAll;
    }
    const CommandInfo* pInfo = infoOf(p_vecBefore[0]);
    if (!pInfo) return vecAll;
    // This test comes before the switch, so flags are offered whatever else the command completes.
    // A lone "-" is too short to match and falls through to the switch.
    if (p_strWord.compare(0, 2, "--") == 0) {
        for (const FlagInfo& stFlag : pInfo->flags) vecAll.push_back(stFlag.name);
        return vecAll;
    }
    switch (pInfo->completes) {
        case Completes::Commands:
            for (const CommandInfo& stInfo : commandList()) vecAll.push_back(stInfo.name);
            break;
        case Completes::Keys:
            if (p_pApi) vecAll = p_pApi->keyNames().value;
            break;
        case Completes::Pairs:
            if (!p_pApi) break;
            if (const size_t nEq = p_strWord.find('='); nEq != std::string::npos) {
                // The typed key and its "=" go back in front of each choice, because completeWord
                // compares whole words: "wb=au" gives "wb=" plus "Auto", and "wb=Auto" matches on
                // its first five characters.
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
                        const std::string& p_strWord) {
    Completion stResult;
    // An empty typed word compares zero characters, so every candidate is kept.
    for (std::string& strWord : allCandidates(p_pApi, p_vecBefore, p_strWord, stResult.goesOn))
        if (strncasecmp(strWord.c_str(), p_strWord.c_str(), p_strWord.size()) == 0)
            stResult.words.push_back(std::move(strWord));
    return stResult;
}

void printCompletion(Api* p_pApi, const std::vector<std::string>& p_vecWords, std::ostream& p_out) {
    // The end() - 1 and back() below need at least one word.
    if (p_vecWords.empty()) return;
    const Completion stCompletion =
        completeWord(p_pApi, std::vector<std::string>(p_vecWords.begin(), p_vecWords.end() - 1),
                     p_vecWords.back());
    for (const std::string& strWord : stCompletion.words) p_out << strWord << "\n";
}

}  // namespace sensorctl
