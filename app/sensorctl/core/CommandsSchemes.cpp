// The commands on schemes and time: flush, mode, scheme, schemes, clock, wait, reset, last.
#include <stdio.h>

#include <chrono>
#include <thread>

#include "CommandCall.h"
#include "Json.h"
#include "Numbers.h"
#include "Reports.h"
#include "host_sim.h"
#include "sensor.h"

namespace sensorctl {

namespace {

// Long enough for any window test, short enough that a typo does not hang a script.
const int64_t kMaxWaitSeconds = 3600;
// The simulated second of a --fast wait, in real time.
const double kFastScale = 0.002;

}  // namespace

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
    // scale, which a wait under way follows too.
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
}  // namespace sensorctl
