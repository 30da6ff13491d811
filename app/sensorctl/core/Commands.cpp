// The command language: its table, the parsing of a line, keys and pairs, help.
#include "Commands.h"

#include <string.h>

#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>

#include "CommandCall.h"
#include "Nearest.h"

namespace sensorctl {

// Turns command text into handler calls and supplies the lookups and help text around them. A line
// goes from run through splitWords to runWords, which finds the handler and the information row by
// name, sorts the remaining words into flags and arguments on a Call, and invokes the handler with
// it. Handlers can draw keys or pairs from those arguments with readKeys and readPairs, and report
// misuse through Call::usage. Handlers and command rows come from the same table, so a command
// found there also has the row its options are checked against.
std::vector<std::string> splitWords(const std::string& p_strLine) {
    std::vector<std::string> vecWords;
    std::string strWord;
    bool bInWord = false;
    char cQuote = 0;
    for (char c : p_strLine) {
        // Inside quotes only the same quote character ends the quoting, so blanks, # and the other
        // kind of quote are kept as text.
        if (cQuote) {
            if (c == cQuote)
                cQuote = 0;
            else
                strWord += c;
        } else if (c == '#' && !bInWord) {
            break;  // a comment, up to the end of the line
        } else if (c == '"' || c == '\'') {
            cQuote = c;
            // An opening quote already counts as a word, so "" gives an empty word; testing
            // strWord for emptiness instead would lose it.
            bInWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (bInWord) vecWords.push_back(strWord);
            strWord.clear();
            bInWord = false;
        } else {
            strWord += c;
            bInWord = true;
        }
    }
    if (bInWord) vecWords.push_back(strWord);
    return vecWords;
}

// Text of nothing but blanks must return early: substr throws when its start is npos.
std::string trim(const std::string& p_str) {
    const size_t nFirst = p_str.find_first_not_of(" \t");
    if (nFirst == std::string::npos) return "";
    return p_str.substr(nFirst, p_str.find_last_not_of(" \t") - nFirst + 1);
}

const std::vector<CommandInfo>& commandList() {
    // Built once, on the first call, and kept until the program ends, so the pointers infoOf
    // returns into it stay valid.
    static const std::vector<CommandInfo> kList = [] {
        std::vector<CommandInfo> vecList;
        for (const Commands::Entry& stEntry : Commands::table()) vecList.push_back(stEntry.info);
        return vecList;
    }();
    return kList;
}

const CommandInfo* infoOf(const std::string& p_strName) {
    // Commands are searched before programs, so a command's row wins if both tables hold the name.
    for (const auto* pList : {&commandList(), &programList()})
        for (const CommandInfo& stInfo : *pList)
            if (p_strName == stInfo.name) return &stInfo;
    return nullptr;
}

std::string unknownCommand(const std::string& p_strName) {
    std::vector<std::string> vecNames;
    for (const auto* pList : {&commandList(), &programList()})
        for (const CommandInfo& stInfo : *pList) vecNames.push_back(stInfo.name);
    std::string strText = "unknown command \"" + p_strName + "\"";
    const std::vector<std::string> vecNear = nearestOf(p_strName, vecNames);
    // Two near names, get and set, read as "; did you mean get, set?".
    for (size_t i = 0; i < vecNear.size(); ++i)
        strText += (i ? ", " : "; did you mean ") + vecNear[i];
    return strText + (vecNear.empty() ? " (help lists the commands)" : "?");
}

Outcome Commands::Call::usage(const std::string& p_strWhy) {
    err << name << ": " << p_strWhy;
    // A name without a row, such as a mistyped command, gets the reason alone.
    if (const CommandInfo* pInfo = infoOf(name)) err << " (usage: " << pInfo->usage << ")";
    err << "\n";
    return Outcome::Usage;
}

Commands::Commands(Api& p_objApi) : m_objApi(p_objApi) {}

void Commands::markLogs() {
    // Only the position after the newest entry is kept; the entries that come with it are dropped
    // unprinted.
    m_nIspSeen = m_objApi.ispLog(0).value.next;
    m_nVideoSeen = m_objApi.videoLog(0).value.next;
}

Commands::Handler Commands::handlerOf(const std::string& p_strName) const {
    // exit is a second name for quit, matched before the table; null in the end means a program's
    // name or an unknown one.
    if (p_strName == "exit") return &Commands::quit;
    for (const Entry& stEntry : table())
        if (p_strName == stEntry.info.name) return stEntry.handler;
    return nullptr;
}

Outcome Commands::run(const std::string& p_strLine, std::ostream& p_out, std::ostream& p_err) {
    const std::vector<std::string> vecWords = splitWords(p_strLine);
    // A blank or comment line must stop here, since runWords would report an empty command name as
    // unknown.
    if (vecWords.empty()) return Outcome::Ok;
    return runWords(vecWords, p_out, p_err);
}

Outcome Commands::runWords(const std::vector<std::string>& p_vecWords, std::ostream& p_out,
                           std::ostream& p_err) {
    Call call(p_out, p_err);
    call.name = p_vecWords.empty() ? "" : p_vecWords[0];
    // Starts from the setting of setJson; --json can turn it on for one command, and no flag turns
    // it off.
    call.json = m_bJson;
    Handler pHandler = handlerOf(call.name);
    const CommandInfo* pInfo = infoOf(call.name == "exit" ? "quit" : call.name);
    // --help counts only before the first "--"; after that it is an ordinary argument. It is
    // answered before the handler check, so programs show their help here too.
    const auto itEnd = std::find(p_vecWords.begin(), p_vecWords.end(), "--");
    if (pInfo && std::find(p_vecWords.begin(), itEnd, "--help") != itEnd) {
        p_out << commandHelp(*pInfo);
        return Outcome::Ok;
    }
    if (!pHandler) {
        // A row without a handler belongs to a program that this command language cannot run.
        p_err << (pInfo ? call.name + " runs from the command line (sensorctl " + call.name +
                              "), not here"
                        : unknownCommand(call.name))
              << "\n";
        return Outcome::Usage;
    }
    static const std::map<std::string, bool Call::*> kFlags = {
        {"--json", &Call::json},       {"--raw", &Call::raw},       {"--fast", &Call::fast},
        {"--follow", &Call::followed}, {"--clear", &Call::cleared}, {"--dry-run", &Call::dryRun},
        {"--force", &Call::force},     {"--saved", &Call::saved},   {"--all", &Call::all},
        {"--schemes", &Call::schemes},
    };
    bool bOptionsEnd = false;
    for (size_t i = 1; i < p_vecWords.size(); ++i) {
        const std::string& strWord = p_vecWords[i];
        // Only words that begin with two dashes are options, so a negative number such as -5
        // passes as an argument.
        if (bOptionsEnd || strWord.size() < 2 || strWord.compare(0, 2, "--") != 0) {
            call.args.push_back(strWord);
            continue;
        }
        if (strWord == "--") {
            bOptionsEnd = true;
            continue;
        }
        // The option must be in the command's own row and in kFlags; one that exists only for
        // another command is refused as unknown.
        const bool bTaken = std::any_of(pInfo->flags.begin(), pInfo->flags.end(),
                                        [&](const FlagInfo& f) { return strWord == f.name; });
        auto it = kFlags.find(strWord);
        if (!bTaken || it == kFlags.end()) return call.usage("unknown option " + strWord);
        call.*(it->second) = true;
    }
    return (this->*pHandler)(call);
}

// One argument may name several keys: "(34,2384)" becomes " 34 2384 " and gives two. Order and
// duplicates are kept, and no keys at all gives an empty vector without a message.
std::vector<Given> Commands::readKeys(Call& p_call) {
    std::vector<Given> vecKeys;
    for (std::string strArg : p_call.args) {
        // The id list form "(34,2384)" names the same keys.
        for (char& c : strArg)
            if (c == '(' || c == ')' || c == ',') c = ' ';
        std::istringstream words(strArg);
        for (std::string strName; words >> strName;) vecKeys.push_back(given(strName));
    }
    return vecKeys;
}

// Pairs read before a bad item stay in p_vecPairs, so a caller must check the outcome before using
// them. One "(" anywhere selects the pair list form for all the arguments, so the two forms cannot
// be mixed.
Outcome Commands::readPairs(Call& p_call, std::vector<Pair>& p_vecPairs) {
    std::string strText;
    for (const std::string& strArg : p_call.args) strText += strArg + " ";
    if (strText.find('(') != std::string::npos) {
        // The pair list form: items "(KEY,VALUE)", with only blanks or commas between them.
        size_t nPos = 0;
        while ((nPos = strText.find_first_not_of(" ,", nPos)) != std::string::npos) {
            const size_t nClose = strText.find(')', nPos);
            const size_t nComma = strText.find(',', nPos);
            // Refuses an item without a closing bracket, one without a comma before it, as in
            // "(34)", and one with a second "(" inside, as in "(34,(70)".
            if (strText[nPos] != '(' || nClose == std::string::npos || nComma > nClose ||
                strText.find('(', nPos + 1) < nClose) {
                return p_call.usage("\"" + trim(strText.substr(nPos)) +
                                    "\" is not a pair list item (KEY,VALUE)");
            }
            p_vecPairs.push_back({given(trim(strText.substr(nPos + 1, nComma - nPos - 1))),
                                  given(trim(strText.substr(nComma + 1, nClose - nComma - 1)))});
            // In "(34,70),(2384,1)" the first item closes at 6, so the search resumes at 7, skips
            // the comma and finds the next item at 8.
            nPos = nClose + 1;
        }
    } else {
        for (const std::string& strArg : p_call.args) {
            // The first = splits the word, so "name=a=b" has the value "a=b".
            const size_t nEq = strArg.find('=');
            if (nEq == std::string::npos) {
                return p_call.usage("\"" + strArg + "\" is not KEY=VALUE");
            }
            p_vecPairs.push_back({given(strArg.substr(0, nEq)), given(strArg.substr(nEq + 1))});
        }
    }
    // Reached without arguments; a pair list that got this far holds at least one pair.
    if (p_vecPairs.empty()) {
        return p_call.usage("no KEY=VALUE given");
    }
    return Outcome::Ok;
}

Outcome Commands::help(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one command");
    if (!p_call.args.empty()) {
        const CommandInfo* pInfo = infoOf(p_call.args[0]);
        if (!pInfo) return p_call.usage(unknownCommand(p_call.args[0]));
        p_call.out << commandHelp(*pInfo);
        return Outcome::Ok;
    }
    for (const CommandInfo& stInfo : commandList())
        p_call.out << "  " << std::left << std::setw(30) << stInfo.usage << std::right
                   << stInfo.summary << "\n";
    p_call.out << "From the command line (sensorctl COMMAND):\n";
    for (const CommandInfo& stInfo : programList())
        p_call.out << "  " << std::left << std::setw(30) << stInfo.usage << std::right
                   << stInfo.summary << "\n";
    p_call.out
        << "KEY is a name (brightness, KEY_BRIGHTNESS, any case) or a number; VALUE a number\n"
           "(decimal or 0x hex) or a choice's name (mirror=both). help COMMAND says more.\n";
    return Outcome::Ok;
}

std::string commandHelp(const CommandInfo& p_stInfo) {
    std::ostringstream out;
    out << "usage: " << p_stInfo.usage << "\n" << p_stInfo.summary << "\n";
    // Indents each line separately, so a text of several lines stays aligned; a newline at its end
    // adds no empty line.
    auto indented = [&](const std::string& p_strText) {
        std::istringstream lines(p_strText);
        for (std::string strLine; std::getline(lines, strLine);) out << "  " << strLine << "\n";
    };
    // An empty string means no arguments; the pointer itself must not be null.
    if (*p_stInfo.args) {
        out << "arguments:\n";
        indented(p_stInfo.args);
    }
    if (!p_stInfo.flags.empty()) {
        out << "options:\n";
        // Names line up, and the longest keeps a blank before its text.
        size_t nWidth = 10;
        // With "--schemes" as the longest name the column is 9 + 2 = 11 wide; names of up to 8
        // characters keep the minimum of 10.
        for (const FlagInfo& stFlag : p_stInfo.flags)
            nWidth = std::max(nWidth, strlen(stFlag.name) + 2);
        for (const FlagInfo& stFlag : p_stInfo.flags)
            out << "  " << std::left << std::setw((int)nWidth) << stFlag.name << std::right
                << stFlag.help << "\n";
    }
    out << "example: " << p_stInfo.example << "\n"
        << "changes: " << p_stInfo.changes << "\n";
    return out.str();
}

Outcome Commands::quit(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    // Only raises the flag: whoever feeds in the lines has to look at quitRequested() and stop.
    // With arguments the flag stays as it was.
    m_bQuit = true;
    return Outcome::Ok;
}
}  // namespace sensorctl
