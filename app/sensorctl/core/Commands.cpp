#include "Commands.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>

#include "CallLogs.h"
#include "Json.h"
#include "Numbers.h"
#include "Reports.h"
#include "diag/DevicePath.h"
#include "host_sim.h"
#include "isp_sim.h"
#include "sensor.h"
#include "tinyxml.h"

namespace sensorctl {

namespace {

// Long enough for any window test, short enough that a typo does not hang a script.
const int64_t kMaxWaitSeconds = 3600;
// The simulated second of a --fast wait, in real time.
const double kFastScale = 0.002;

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

std::string joinNames(const std::vector<std::string>& p_vecNames) {
    std::string strOut;
    for (const std::string& strName : p_vecNames) strOut += (strOut.empty() ? "" : ", ") + strName;
    return strOut;
}

std::string rangeText(const StyleParam& p_stParam) {
    std::ostringstream out;
    if (p_stParam.range)
        out << "min=" << p_stParam.range->first << " max=" << p_stParam.range->second;
    if (!p_stParam.choices.empty()) {
        out << "choices:";
        for (const Choice& stChoice : p_stParam.choices)
            out << " " << stChoice.index << (stChoice.name.empty() ? "" : "=" + stChoice.name);
    }
    return out.str();
}

std::string optionalText(const std::optional<int64_t>& p_optValue) {
    return p_optValue ? std::to_string(*p_optValue) : "?";
}

}  // namespace

struct Commands::Call {
    std::string name;
    std::vector<std::string> args;  // without the flags below
    bool json = false;
    bool raw = false;
    bool fast = false;
    bool followed = false;
    bool cleared = false;
    std::ostream& out;
    std::ostream& err;

    Call(std::ostream& p_out, std::ostream& p_err) : out(p_out), err(p_err) {}
    Outcome fail(const std::string& p_strWhy) {
        err << name << ": " << p_strWhy << "\n";
        return Outcome::Failed;
    }
    Outcome usage(const std::string& p_strWhy);
};

const std::vector<CommandInfo>& commandList() {
    static const std::vector<CommandInfo> kList = {
        {"list", "list [--json]",
         "every key of the current style: id, name, type, value, factory value, range or choices"},
        {"get", "get KEY... [--json]", "the current values (also the id list form (34,2384))"},
        {"set", "set KEY=VALUE...", "apply and keep in the current scheme (also (34,70)(2384,1))"},
        {"preview", "preview KEY=VALUE...",
         "apply without keeping; restore puts the kept value back"},
        {"restore", "restore KEY...", "put the current scheme's value back on the ISP"},
        {"all", "all", "every parameter of the current scheme as a pair list"},
        {"flush", "flush", "write the current scheme to flash"},
        {"mode", "mode fixed|auto", "hold the selected scheme, or follow the time of day"},
        {"scheme", "scheme [N]",
         "show or select the scheme in force (the last number is the factory set)"},
        {"schemes", "schemes [--json]", "every scheme's window, and which one is in force and why"},
        {"clock", "clock [HH:MM[:SS]|real]",
         "show or set the simulated time of day, or follow this machine's clock"},
        {"wait", "wait SECONDS [--fast]",
         "let the sensor thread run that long (--fast: simulated seconds)"},
        {"reset", "reset", "back to the factory state (every scheme file is removed)"},
        {"last", "last", "drop the unsaved changes of the current scheme"},
        {"zoom", "zoom in|out|POSITION", "move the zoom lens"},
        {"focus", "focus near|far|POSITION", "move the focus lens"},
        {"iris", "iris up|down", "open or close the iris one step"},
        {"ae", "ae", "put the stored exposure and focus modes back"},
        {"style", "style [--raw]", "the UI style the host draws its page from, pretty-printed"},
        {"isp-log", "isp-log [--follow|--clear]",
         "what reached the ISP since the last look: option, command, values"},
        {"video-log", "video-log [--follow|--clear]",
         "what reached the video module since the last look"},
        {"debug", "debug LEVEL [abort]",
         "write the debug sign file: verbosity 0-7, abort on a failed check"},
        {"status", "status [--json]", "the module, the simulated sensor and the scheme in force"},
        {"help", "help [COMMAND]", "the commands, or one command"},
        {"quit", "quit", "leave (also exit)"},
    };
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

// The style is read at once, so that its ISP queries come before anything a person asks for.
Commands::Commands(Session& p_objSession) : m_objSession(p_objSession) { refresh(); }

void Commands::refresh() {
    if (m_bFresh) return;
    std::string strError;
    if (!m_objStyle.load(m_objSession.controller().getUIStyleFile(), strError))
        m_objStyle = StyleModel();
    m_objNames.build(m_objStyle);
    m_bFresh = true;
}

const StyleModel& Commands::style() {
    refresh();
    return m_objStyle;
}

const KeyNames& Commands::names() {
    refresh();
    return m_objNames;
}

std::vector<std::string> Commands::choiceNames(const std::string& p_strKey) {
    std::vector<std::string> vecOut;
    std::optional<uint32_t> optKey = names().find(p_strKey);
    const StyleParam* pParam = optKey ? m_objStyle.find(*optKey) : nullptr;
    if (pParam)
        for (const Choice& stChoice : pParam->choices)
            if (!stChoice.name.empty()) vecOut.push_back(stChoice.name);
    return vecOut;
}

Commands::Handler Commands::handlerOf(const std::string& p_strName) const {
    static const std::map<std::string, Handler> kHandlers = {
        {"list", &Commands::list},
        {"get", &Commands::get},
        {"set", &Commands::set},
        {"preview", &Commands::set},
        {"restore", &Commands::restore},
        {"all", &Commands::all},
        {"flush", &Commands::flush},
        {"mode", &Commands::mode},
        {"scheme", &Commands::scheme},
        {"schemes", &Commands::schemes},
        {"clock", &Commands::clock},
        {"wait", &Commands::wait},
        {"reset", &Commands::reset},
        {"last", &Commands::last},
        {"zoom", &Commands::lens},
        {"focus", &Commands::lens},
        {"iris", &Commands::lens},
        {"ae", &Commands::ae},
        {"style", &Commands::style},
        {"isp-log", &Commands::ispLog},
        {"video-log", &Commands::videoLog},
        {"debug", &Commands::debug},
        {"status", &Commands::status},
        {"help", &Commands::help},
        {"quit", &Commands::quit},
        {"exit", &Commands::quit},
    };
    auto it = kHandlers.find(p_strName);
    return it == kHandlers.end() ? nullptr : it->second;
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
        {"--follow", &Call::followed}, {"--clear", &Call::cleared},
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

Outcome Commands::unknownKey(Call& p_call, const std::string& p_strKey) {
    std::vector<std::string> vecNear = names().nearest(p_strKey);
    return p_call.fail("unknown key \"" + p_strKey + "\"" +
                       (vecNear.empty() ? "" : " (nearest: " + joinNames(vecNear) + ")"));
}

Outcome Commands::readKeys(Call& p_call, std::vector<uint32_t>& p_vecKeys) {
    std::string strText;
    for (const std::string& strArg : p_call.args) strText += strArg + " ";
    std::vector<std::string> vecNames;
    // The id list form "(34,2384)" names the same keys.
    for (char& c : strText)
        if (c == '(' || c == ')' || c == ',') c = ' ';
    vecNames = splitWords(strText);
    for (const std::string& strName : vecNames) {
        std::optional<uint32_t> optKey = names().find(strName);
        if (!optKey) {
            return unknownKey(p_call, strName);
        }
        p_vecKeys.push_back(*optKey);
    }
    return Outcome::Ok;
}

Outcome Commands::readPairs(Call& p_call, std::vector<std::pair<uint32_t, uint32_t>>& p_vecPairs) {
    std::string strText;
    for (const std::string& strArg : p_call.args) strText += strArg + " ";
    std::vector<std::pair<std::string, std::string>> vecRaw;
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
            vecRaw.emplace_back(trim(strText.substr(nPos + 1, nComma - nPos - 1)),
                                trim(strText.substr(nComma + 1, nClose - nComma - 1)));
            nPos = nClose + 1;
        }
    } else {
        for (const std::string& strArg : p_call.args) {
            const size_t nEq = strArg.find('=');
            if (nEq == std::string::npos) {
                return p_call.usage("\"" + strArg + "\" is not KEY=VALUE");
            }
            vecRaw.emplace_back(strArg.substr(0, nEq), strArg.substr(nEq + 1));
        }
    }
    if (vecRaw.empty()) {
        return p_call.usage("no KEY=VALUE given");
    }
    // Every pair is checked before any is applied, so a bad one changes nothing.
    for (const auto& raw : vecRaw) {
        std::optional<uint32_t> optKey = names().find(raw.first);
        if (!optKey) {
            return unknownKey(p_call, raw.first);
        }
        uint32_t nValue = 0;
        std::string strWhy;
        if (!parseValue(m_objStyle.find(*optKey), raw.second, nValue, strWhy)) {
            return p_call.fail(m_objNames.nameOf(*optKey) + ": " + strWhy);
        }
        p_vecPairs.emplace_back(*optKey, nValue);
    }
    return Outcome::Ok;
}

Outcome Commands::list(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    refresh();
    m_objStyle.readValues(m_objSession.controller());
    if (p_call.json) {
        nlohmann::json j = nlohmann::json::array();
        for (const StyleParam& stParam : m_objStyle.params()) j.push_back(toJson(stParam));
        p_call.out << j.dump() << "\n";
        return Outcome::Ok;
    }
    for (const StyleParam& stParam : m_objStyle.params()) {
        p_call.out << std::setw(22) << m_objNames.nameOf(stParam.id) << " " << std::setw(5)
                   << stParam.id << " (" << stParam.type
                   << ") value=" << optionalText(stParam.current)
                   << " default=" << optionalText(stParam.factory);
        const std::string strRange = rangeText(stParam);
        if (!strRange.empty()) p_call.out << " " << strRange;
        p_call.out << " [" << stParam.tab << "]\n";
    }
    return Outcome::Ok;
}

Outcome Commands::get(Call& p_call) {
    std::vector<uint32_t> vecKeys;
    if (p_call.args.empty()) return p_call.usage("no KEY given");
    if (Outcome eRead = readKeys(p_call, vecKeys); eRead != Outcome::Ok) return eRead;
    Outcome eOutcome = Outcome::Ok;
    nlohmann::json j = nlohmann::json::array();
    for (uint32_t nKey : vecKeys) {
        int nValue = 0;
        if (!m_objSession.controller().getParameter((int)nKey, nValue)) {
            eOutcome = p_call.fail(m_objNames.nameOf(nKey) + ": the ISP gave no value");
            continue;
        }
        if (p_call.json)
            j.push_back({{"id", nKey}, {"name", m_objNames.nameOf(nKey)}, {"value", nValue}});
        else
            p_call.out << m_objNames.nameOf(nKey) << "="
                       << describeValue(m_objStyle.find(nKey), nValue) << "\n";
    }
    if (p_call.json) p_call.out << j.dump() << "\n";
    return eOutcome;
}

Outcome Commands::set(Call& p_call) {
    const bool bKeep = p_call.name == "set";
    std::vector<std::pair<uint32_t, uint32_t>> vecPairs;
    if (Outcome eRead = readPairs(p_call, vecPairs); eRead != Outcome::Ok) return eRead;
    Outcome eOutcome = Outcome::Ok;
    for (const auto& pair : vecPairs) {
        const std::string strName = m_objNames.nameOf(pair.first);
        int nResult =
            m_objSession.controller().setParameter((int)pair.first, (int)pair.second, bKeep);
        if (nResult != 0) {
            eOutcome =
                p_call.fail(strName + ": the ISP refused " + std::to_string((int32_t)pair.second) +
                            " (result " + std::to_string(nResult) + ")");
            break;
        }
        p_call.out << strName << "="
                   << describeValue(m_objStyle.find(pair.first), (int32_t)pair.second) << "\n";
    }
    return eOutcome;
}

Outcome Commands::restore(Call& p_call) {
    std::vector<uint32_t> vecKeys;
    if (p_call.args.empty()) return p_call.usage("no KEY given");
    if (Outcome eRead = readKeys(p_call, vecKeys); eRead != Outcome::Ok) return eRead;
    for (uint32_t nKey : vecKeys) {
        if (m_objSession.controller().restore((int)nKey) != 0)
            return p_call.fail(m_objNames.nameOf(nKey) + ": the current scheme does not hold it");
        int nValue = 0;
        m_objSession.controller().getParameter((int)nKey, nValue);
        p_call.out << m_objNames.nameOf(nKey) << "=" << describeValue(m_objStyle.find(nKey), nValue)
                   << "\n";
    }
    return Outcome::Ok;
}

Outcome Commands::all(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    std::string strOut;
    m_objSession.controller().getAllParameters(strOut);
    p_call.out << strOut << "\n";
    return Outcome::Ok;
}

Outcome Commands::flush(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    int nScheme = -1;
    m_objSession.controller().getParamScheme(nScheme);
    const int nResult = m_objSession.controller().flush();
    switch (nResult) {
        case 0:
            break;
        case 505:
            return p_call.fail("scheme " + std::to_string(nScheme) +
                               "'s start time lies past 24:00; nothing written");
        case 506:
            return p_call.fail("scheme " + std::to_string(nScheme) +
                               "'s end time lies past 24:00; nothing written");
        case 507:
            return p_call.fail("scheme " + std::to_string(nScheme) +
                               "'s start is not before its end; nothing written");
        default:
            return p_call.fail("the parameter file of scheme " + std::to_string(nScheme) +
                               " was not written (result " + std::to_string(nResult) + ")");
    }
    if (nScheme < 0 || (u32)nScheme >= g_stSysConf.nSchemeSum)
        p_call.out << "the factory set is in force: nothing to write\n";
    else
        p_call.out << "scheme " << nScheme << " written\n";
    return Outcome::Ok;
}

Outcome Commands::mode(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes one argument");
    if (p_call.args.empty()) {
        int nMode = 0;
        m_objSession.controller().getParamMode(nMode);
        p_call.out << "mode=" << (nMode ? "auto" : "fixed") << "\n";
        return Outcome::Ok;
    }
    const std::string& strMode = p_call.args[0];
    int nMode = strMode == "auto" || strMode == "1"    ? 1
                : strMode == "fixed" || strMode == "0" ? 0
                                                       : -1;
    if (nMode < 0) return p_call.fail("\"" + strMode + "\" is not a mode (fixed or auto)");
    m_objSession.controller().setParamMode(nMode);
    p_call.out << "mode=" << (nMode ? "auto" : "fixed") << "\n";
    return Outcome::Ok;
}

Outcome Commands::scheme(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one argument");
    if (!p_call.args.empty()) {
        int64_t nScheme = 0;
        std::string strWhy;
        if (!parseNumber(p_call.args[0], 0, g_stSysConf.nSchemeSum, nScheme, strWhy))
            return p_call.fail(strWhy + " (" + std::to_string(g_stSysConf.nSchemeSum) +
                               " is the factory set)");
        m_objSession.controller().setParamScheme((int)nScheme);
    }
    int nScheme = -1;
    m_objSession.controller().getParamScheme(nScheme);
    p_call.out << "scheme=" << nScheme
               << ((u32)nScheme == g_stSysConf.nSchemeSum ? " (factory set)" : "") << "\n";
    int nMode = 0;
    m_objSession.controller().getParamMode(nMode);
    if (!p_call.args.empty() && nMode)
        p_call.err << "scheme: note: mode is auto, the time of day may switch away again\n";
    return Outcome::Ok;
}

Outcome Commands::schemes(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    SchemeReport stRep = schemeReport(m_objSession);
    if (p_call.json) {
        p_call.out << toJson(stRep).dump() << "\n";
        return Outcome::Ok;
    }
    for (const SchemeWindow& stWin : stRep.windows) {
        char szLine[128];
        snprintf(szLine, sizeof szLine, "scheme %d: %s %02d:%02d-%02d:%02d%s%s%s", stWin.scheme,
                 stWin.enabled ? "enabled " : "disabled", stWin.startHour, stWin.startMinute,
                 stWin.endHour, stWin.endMinute, stWin.valid ? "" : " (window never holds a time)",
                 stWin.covers ? " (holds the time)" : "",
                 stWin.scheme == stRep.current ? " <- in force" : "");
        p_call.out << szLine << "\n";
    }
    p_call.out << "factory set: scheme " << stRep.schemeSum
               << ((u32)stRep.current == stRep.schemeSum ? " <- in force" : "") << "\n";
    p_call.out << "time " << formatClock(stRep.time) << " ("
               << (stRep.simulatedClock ? "simulated" : "this machine's") << " clock), mode "
               << (stRep.automatic ? "auto" : "fixed") << "\n";
    p_call.out << stRep.reason << "\n";
    return Outcome::Ok;
}

Outcome Commands::clock(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one argument");
    if (!p_call.args.empty()) {
        ClockTime stTime;
        std::string strWhy;
        if (p_call.args[0] == "real")
            m_objSession.useRealClock();
        else if (parseClock(p_call.args[0], stTime, strWhy))
            m_objSession.setClock(stTime);
        else
            return p_call.fail(strWhy);
    }
    p_call.out << "clock=" << formatClock(m_objSession.now())
               << (m_objSession.clock() ? " (simulated)" : " (this machine's)") << "\n";
    return Outcome::Ok;
}

Outcome Commands::wait(Call& p_call) {
    if (p_call.args.size() != 1) return p_call.usage("takes one number of seconds");
    int64_t nSeconds = 0;
    std::string strWhy;
    if (!parseNumber(p_call.args[0], 0, kMaxWaitSeconds, nSeconds, strWhy))
        return p_call.fail(strWhy);
    if (!p_call.fast) {
        std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
        return Outcome::Ok;
    }
    // The sensor thread waits one second per turn: count its waits on a fast
    // scale. The turn in progress may still be in a real second.
    host_sim::setTimeScale(kFastScale);
    const uint64_t nTarget = host_sim::waitCount() + (uint64_t)nSeconds + 1;
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(2 + nSeconds);
    while (host_sim::waitCount() < nTarget && std::chrono::steady_clock::now() < tLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    host_sim::setTimeScale(1);
    return Outcome::Ok;
}

Outcome Commands::reset(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    invalidate();
    if (!m_objSession.controller().resetParameters())
        return p_call.fail("the factory reset failed");
    p_call.out << "factory state restored\n";
    return Outcome::Ok;
}

Outcome Commands::last(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    if (!m_objSession.controller().resetToLastParameters())
        return p_call.fail("the stored values could not be put back");
    p_call.out << "stored values of the current scheme put back\n";
    return Outcome::Ok;
}

Outcome Commands::lens(Call& p_call) {
    if (p_call.args.size() != 1) return p_call.usage("takes one argument");
    ISensorController& objCtrl = m_objSession.controller();
    const std::string& strArg = p_call.args[0];
    const isp_sim::Lens stLens = isp_sim::lens();
    bool bOk = false;
    auto position = [&](uint32_t p_nMin, uint32_t p_nMax, bool (ISensorController::*p_fnSet)(int)) {
        int64_t nPos = 0;
        std::string strWhy;
        if (!parseNumber(strArg, p_nMin, p_nMax, nPos, strWhy)) return p_call.fail(strWhy), false;
        return (objCtrl.*p_fnSet)((int)nPos);
    };
    if (p_call.name == "zoom") {
        if (strArg == "in")
            bOk = objCtrl.zoomIn();
        else if (strArg == "out")
            bOk = objCtrl.zoomOut();
        else if (!(bOk =
                       position(stLens.zoomMin, stLens.zoomMax, &ISensorController::setZoomValue)))
            return Outcome::Failed;
        int nPos = 0, nRatio = 0;
        if (bOk && objCtrl.getZoomValue(nPos, nRatio))
            p_call.out << "zoom=" << nPos << " (x" << std::fixed << std::setprecision(2)
                       << nRatio / 1000.0 << ")\n"
                       << std::defaultfloat;
    } else if (p_call.name == "focus") {
        if (strArg == "near")
            bOk = objCtrl.focusNear();
        else if (strArg == "far")
            bOk = objCtrl.focusFar();
        else if (!(bOk = position(stLens.focusMin, stLens.focusMax,
                                  &ISensorController::setFocusValue)))
            return Outcome::Failed;
        int nPos = 0;
        if (bOk && objCtrl.getFocusValue(nPos)) p_call.out << "focus=" << nPos << "\n";
    } else {
        if (strArg == "up")
            bOk = objCtrl.irisUp();
        else if (strArg == "down")
            bOk = objCtrl.irisDown();
        else
            return p_call.usage("\"" + strArg + "\" is neither up nor down");
        if (bOk) p_call.out << "iris " << strArg << "\n";
    }
    return bOk ? Outcome::Ok : p_call.fail("the ISP refused " + strArg);
}

Outcome Commands::ae(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    if (!m_objSession.controller().restoreAeMode())
        return p_call.fail("the stored modes could not be put back");
    p_call.out << "exposure and focus modes put back\n";
    return Outcome::Ok;
}

Outcome Commands::style(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    const std::string strStyle = m_objSession.controller().getUIStyleFile();
    if (p_call.raw) {
        p_call.out << strStyle << "\n";
        return Outcome::Ok;
    }
    TiXmlDocument objDoc;
    objDoc.Parse(strStyle.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (objDoc.Error())
        return p_call.fail(std::string("the UI style does not parse: ") + objDoc.ErrorDesc());
    TiXmlPrinter objPrinter;
    objPrinter.SetIndent("  ");
    objDoc.Accept(&objPrinter);
    p_call.out << objPrinter.Str();
    return Outcome::Ok;
}

Outcome Commands::follow(Call& p_call, const std::function<void(std::ostream&)>& p_fnPrintNew) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    if (p_call.cleared && p_call.followed)
        return p_call.usage("--clear and --follow do not go together");
    if (p_call.cleared) {
        std::ostringstream discard;
        p_fnPrintNew(discard);
        return Outcome::Ok;
    }
    if (p_call.followed && !m_fnFollow) return p_call.usage("--follow needs the interactive shell");
    p_fnPrintNew(p_call.out);
    if (!p_call.followed) return Outcome::Ok;
    while (m_fnFollow()) p_fnPrintNew(p_call.out);
    return Outcome::Ok;
}

Outcome Commands::ispLog(Call& p_call) {
    return follow(p_call, [&](std::ostream& p_out) {
        uint64_t nDropped = 0;
        std::vector<isp_sim::Call> vecCalls = takeIspCalls(nDropped);
        if (nDropped) p_out << "(" << nDropped << " earlier calls dropped)\n";
        for (const isp_sim::Call& stCall : vecCalls)
            p_out << describeIspCall(stCall, names()) << "\n";
        p_out.flush();
    });
}

Outcome Commands::videoLog(Call& p_call) {
    return follow(p_call, [&](std::ostream& p_out) {
        uint64_t nDropped = 0;
        std::vector<VideoNote> vecNotes = m_objSession.videoLog().take(nDropped);
        if (nDropped) p_out << "(" << nDropped << " earlier notes dropped)\n";
        for (const VideoNote& stNote : vecNotes)
            p_out << describeVideoNote(stNote, names()) << "\n";
        p_out.flush();
    });
}

Outcome Commands::debug(Call& p_call) {
    if (p_call.args.empty() || p_call.args.size() > 2 ||
        (p_call.args.size() == 2 && p_call.args[1] != "abort"))
        return p_call.usage("takes a level and perhaps abort");
    int64_t nLevel = 0;
    std::string strWhy;
    if (!parseNumber(p_call.args[0], 0, 7, nLevel, strWhy)) return p_call.fail(strWhy);
    const std::string strPath = sns_path("/mnt/mtd/sign/Debug.sign");
    std::ofstream file(strPath, std::ios::trunc);
    file << nLevel << "\n" << (p_call.args.size() == 2 ? 1 : 0) << "\n";
    if (!file.flush()) return p_call.fail("cannot write " + strPath);
    p_call.out << "debug level " << nLevel
               << (p_call.args.size() == 2 ? ", abort on a failed check" : "") << "\n";
    return Outcome::Ok;
}

Outcome Commands::status(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    StatusReport stRep = statusReport(m_objSession);
    if (p_call.json) {
        p_call.out << toJson(stRep).dump() << "\n";
        return Outcome::Ok;
    }
    p_call.out << "root " << stRep.root << " (" << stRep.device << ")\n"
               << "module: sensor type " << stRep.sensorType << ", "
               << (stRep.started ? "started" : "not started") << ", detail " << stRep.detail << "\n"
               << "sensor: " << stRep.version << " from " << stRep.sensorFile << "\n"
               << "day/night mode " << stRep.dnMode << ", zoom " << stRep.zoomPosition << "\n"
               << "mode " << (stRep.schemes.automatic ? "auto" : "fixed") << ", scheme "
               << stRep.schemes.current << ", time " << formatClock(stRep.schemes.time) << "\n"
               << stRep.schemes.reason << "\n";
    return Outcome::Ok;
}

Outcome Commands::help(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one command");
    for (const CommandInfo& stInfo : commandList()) {
        if (!p_call.args.empty() && p_call.args[0] != stInfo.name) continue;
        p_call.out << "  " << std::left << std::setw(28) << stInfo.usage << std::right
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
