// The command language: its table, the parsing of a line, keys and pairs, help.
#include "Commands.h"

#include <string.h>

#include <iomanip>
#include <map>

#include "CommandCall.h"

namespace sensorctl {

std::vector<std::string> splitWords(const std::string& p_strLine) {
    std::vector<std::string> vecWords;
    std::string strWord;
    bool bInWord = false;
    char cQuote = 0;
    for (char c : p_strLine) {
        if (cQuote) {
            if (c == cQuote)
                cQuote = 0;
            else
                strWord += c;
        } else if (c == '"' || c == '\'') {
            cQuote = c;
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

std::string trim(const std::string& p_str) {
    const size_t nFirst = p_str.find_first_not_of(" \t");
    if (nFirst == std::string::npos) return "";
    return p_str.substr(nFirst, p_str.find_last_not_of(" \t") - nFirst + 1);
}

// One row a command: what help and the man page say of it, and what runs it.
const std::vector<Commands::Entry>& Commands::table() {
    static const std::vector<Entry> kTable = {
        {{"list", "list [--json]",
          "every key of the current style: id, name, type, value, factory value, range or choices"},
         &Commands::list},
        {{"get", "get KEY... [--json]", "the current values (also the id list form (34,2384))"},
         &Commands::get},
        {{"set", "set KEY=VALUE...", "apply and keep in the current scheme (also (34,70)(2384,1))"},
         &Commands::set},
        {{"preview", "preview KEY=VALUE...",
          "apply without keeping; restore puts the kept value back"},
         &Commands::set},
        {{"restore", "restore KEY...", "put the current scheme's value back on the ISP"},
         &Commands::restore},
        {{"all", "all", "every parameter of the current scheme as a pair list"}, &Commands::all},
        {{"flush", "flush", "write the current scheme to flash"}, &Commands::flush},
        {{"mode", "mode fixed|auto", "hold the selected scheme, or follow the time of day"},
         &Commands::mode},
        {{"scheme", "scheme [N]",
          "show or select the scheme in force (the last number is the factory set)"},
         &Commands::scheme},
        {{"schemes", "schemes [--json]",
          "every scheme's window, and which one is in force and why"},
         &Commands::schemes},
        {{"clock", "clock [HH:MM[:SS]|real]",
          "show or set the simulated time of day, or follow this machine's clock"},
         &Commands::clock},
        {{"wait", "wait SECONDS [--fast]",
          "let the sensor thread run that long (--fast: simulated seconds)"},
         &Commands::wait},
        {{"reset", "reset", "back to the factory state (every scheme file is removed)"},
         &Commands::reset},
        {{"last", "last", "drop the unsaved changes of the current scheme"}, &Commands::last},
        {{"zoom", "zoom in|out|POSITION", "move the zoom lens"}, &Commands::lens},
        {{"focus", "focus near|far|POSITION", "move the focus lens"}, &Commands::lens},
        {{"iris", "iris up|down", "open or close the iris one step"}, &Commands::lens},
        {{"ae", "ae", "put the stored exposure and focus modes back"}, &Commands::ae},
        {{"style", "style [--raw]", "the UI style the host draws its page from, pretty-printed"},
         &Commands::style},
        {{"isp-log", "isp-log [--follow|--clear]",
          "what reached the ISP since the last look: option, command, values"},
         &Commands::ispLog},
        {{"video-log", "video-log [--follow|--clear]",
          "what reached the video module since the last look"},
         &Commands::videoLog},
        {{"debug", "debug LEVEL [abort]",
          "write the debug sign file: verbosity 0-7, abort on a failed check"},
         &Commands::debug},
        {{"status", "status [--json]", "the module, the simulated sensor and the scheme in force"},
         &Commands::status},
        {{"export", "export [FILE] [--saved]", "every scheme as a preset (JSON), to FILE or here"},
         &Commands::exportPreset},
        {{"import", "import FILE [--dry-run] [--schemes LIST] [--force]",
          "a checked preset, all schemes or none; --dry-run shows the changes"},
         &Commands::importPreset},
        {{"diff", "diff [FILE|factory|flash] [--all]",
          "the scheme in force (--all: every one) against a preset, the factory set or flash"},
         &Commands::diffPreset},
        {{"help", "help [COMMAND]", "the commands, or one command"}, &Commands::help},
        {{"quit", "quit", "leave (also exit)"}, &Commands::quit},
    };
    return kTable;
}

const std::vector<CommandInfo>& commandList() {
    static const std::vector<CommandInfo> kList = [] {
        std::vector<CommandInfo> vecList;
        for (const Commands::Entry& stEntry : Commands::table()) vecList.push_back(stEntry.info);
        return vecList;
    }();
    return kList;
}

const CommandInfo* infoOf(const std::string& p_strName) {
    for (const CommandInfo& stInfo : commandList())
        if (p_strName == stInfo.name) return &stInfo;
    return nullptr;
}

Outcome Commands::Call::usage(const std::string& p_strWhy) {
    err << name << ": " << p_strWhy;
    if (const CommandInfo* pInfo = infoOf(name)) err << " (usage: " << pInfo->usage << ")";
    err << "\n";
    return Outcome::Usage;
}

Commands::Commands(Api& p_objApi) : m_objApi(p_objApi) {}

void Commands::markLogs() {
    m_nIspSeen = m_objApi.ispLog(0).value.next;
    m_nVideoSeen = m_objApi.videoLog(0).value.next;
}

Commands::Handler Commands::handlerOf(const std::string& p_strName) const {
    if (p_strName == "exit") return &Commands::quit;
    for (const Entry& stEntry : table())
        if (p_strName == stEntry.info.name) return stEntry.handler;
    return nullptr;
}

Outcome Commands::run(const std::string& p_strLine, std::ostream& p_out, std::ostream& p_err) {
    std::vector<std::string> vecWords = splitWords(p_strLine);
    if (vecWords.empty() || vecWords[0][0] == '#') return Outcome::Ok;
    Call call(p_out, p_err);
    call.name = vecWords[0];
    call.json = m_bJson;
    Handler pHandler = handlerOf(call.name);
    if (!pHandler) {
        p_err << "unknown command \"" << call.name << "\" (help lists the commands)\n";
        return Outcome::Usage;
    }
    // A command takes the options its usage names.
    const CommandInfo* pInfo = infoOf(call.name);
    const std::map<std::string, bool Call::*> kFlags = {
        {"--json", &Call::json},       {"--raw", &Call::raw},       {"--fast", &Call::fast},
        {"--follow", &Call::followed}, {"--clear", &Call::cleared}, {"--dry-run", &Call::dryRun},
        {"--force", &Call::force},     {"--saved", &Call::saved},   {"--all", &Call::all},
        {"--schemes", &Call::schemes},
    };
    for (size_t i = 1; i < vecWords.size(); ++i) {
        const std::string& strWord = vecWords[i];
        if (strWord.size() <= 2 || strWord.compare(0, 2, "--") != 0) {
            call.args.push_back(strWord);
            continue;
        }
        auto it = kFlags.find(strWord);
        if (it == kFlags.end() || !pInfo || !strstr(pInfo->usage, strWord.c_str()))
            return call.usage("unknown option " + strWord);
        call.*(it->second) = true;
    }
    return (this->*pHandler)(call);
}

std::vector<Given> Commands::readKeys(Call& p_call) {
    std::string strText;
    for (const std::string& strArg : p_call.args) strText += strArg + " ";
    // The id list form "(34,2384)" names the same keys.
    for (char& c : strText)
        if (c == '(' || c == ')' || c == ',') c = ' ';
    std::vector<Given> vecKeys;
    for (const std::string& strName : splitWords(strText)) vecKeys.push_back(given(strName));
    return vecKeys;
}

Outcome Commands::readPairs(Call& p_call, std::vector<Pair>& p_vecPairs) {
    std::string strText;
    for (const std::string& strArg : p_call.args) strText += strArg + " ";
    if (strText.find('(') != std::string::npos) {
        // The pair list form: items "(KEY,VALUE)", with only blanks or commas between them.
        size_t nPos = 0;
        while ((nPos = strText.find_first_not_of(" ,", nPos)) != std::string::npos) {
            const size_t nClose = strText.find(')', nPos);
            const size_t nComma = strText.find(',', nPos);
            if (strText[nPos] != '(' || nClose == std::string::npos || nComma > nClose ||
                strText.find('(', nPos + 1) < nClose) {
                return p_call.usage("\"" + trim(strText.substr(nPos)) +
                                    "\" is not a pair list item (KEY,VALUE)");
            }
            p_vecPairs.push_back({given(trim(strText.substr(nPos + 1, nComma - nPos - 1))),
                                  given(trim(strText.substr(nComma + 1, nClose - nComma - 1)))});
            nPos = nClose + 1;
        }
    } else {
        for (const std::string& strArg : p_call.args) {
            const size_t nEq = strArg.find('=');
            if (nEq == std::string::npos) {
                return p_call.usage("\"" + strArg + "\" is not KEY=VALUE");
            }
            p_vecPairs.push_back({given(strArg.substr(0, nEq)), given(strArg.substr(nEq + 1))});
        }
    }
    if (p_vecPairs.empty()) {
        return p_call.usage("no KEY=VALUE given");
    }
    return Outcome::Ok;
}

Outcome Commands::help(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one command");
    for (const CommandInfo& stInfo : commandList()) {
        if (!p_call.args.empty() && p_call.args[0] != stInfo.name) continue;
        p_call.out << "  " << std::left << std::setw(27) << stInfo.usage << " " << std::right
                   << stInfo.summary << "\n";
        if (!p_call.args.empty()) return Outcome::Ok;
    }
    if (!p_call.args.empty()) return p_call.fail("no command \"" + p_call.args[0] + "\"");
    p_call.out
        << "KEY is a name (brightness, KEY_BRIGHTNESS, any case) or a number; VALUE a number\n"
           "(decimal or 0x hex) or a choice's name (mirror=both).\n";
    return Outcome::Ok;
}

Outcome Commands::quit(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    m_bQuit = true;
    return Outcome::Ok;
}
}  // namespace sensorctl
