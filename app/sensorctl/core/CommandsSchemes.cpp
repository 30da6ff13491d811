// The commands on schemes and time: flush, mode, scheme, schemes, clock, wait, reset, last.
#include <stdio.h>

#include <algorithm>
#include <iterator>

#include "Answers.h"
#include "CommandCall.h"
#include "Json.h"

namespace sensorctl {

// Only the scheme named in the result leaves m_setUnsaved; marks for other schemes stay. A failed
// flush returns before that, so its mark survives.
Outcome Commands::flush(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<FlushOutcome> res = m_objApi.flush();
    if (!res.ok()) return p_call.fail(*res.error);
    m_setUnsaved.erase(res.value.scheme);
    p_call.out << flushAnswer(res.value) << "\n";
    return Outcome::Ok;
}

Outcome Commands::mode(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes one argument");
    // The comparison is exact, so "Auto" is refused here and never reaches setMode. The numeric
    // forms pass as well, although the usage text names only the two words.
    static const char* const kModes[] = {"fixed", "auto", "0", "1"};
    if (!p_call.args.empty() &&
        std::find(std::begin(kModes), std::end(kModes), p_call.args[0]) == std::end(kModes))
        return p_call.usage("\"" + p_call.args[0] + "\" is neither fixed nor auto");
    // No argument asks, one argument changes. Both calls give a SchemeState, so the error check
    // and the answer below serve either.
    Result<SchemeState> res =
        p_call.args.empty() ? m_objApi.mode() : m_objApi.setMode(given(p_call.args[0]));
    if (!res.ok()) return p_call.fail(*res.error);
    p_call.out << modeAnswer(res.value) << "\n";
    return Outcome::Ok;
}

Outcome Commands::scheme(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one argument");
    Result<SchemeState> res =
        p_call.args.empty() ? m_objApi.scheme() : m_objApi.selectScheme(given(p_call.args[0]));
    if (!res.ok()) return p_call.fail(*res.error);
    p_call.out << schemeAnswer(res.value) << "\n";
    // Printed only after a selection, not after a plain query, and to err, so that out carries
    // nothing but the answer.
    if (!p_call.args.empty() && res.value.automatic)
        p_call.err << "scheme: note: mode is auto, the time of day may switch away again\n";
    return Outcome::Ok;
}

Outcome Commands::schemes(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<SchemeReport> res = m_objApi.schemes();
    if (!res.ok()) return p_call.fail(*res.error);
    const SchemeReport& stRep = res.value;
    if (p_call.json) {
        p_call.out << toJson(stRep).dump() << "\n";
        return Outcome::Ok;
    }
    for (const SchemeWindow& stWin : stRep.windows) {
        // The buffer holds the line even with five ints at full width (76 characters and the
        // terminator). The fault text has no such bound, so it is streamed after the buffer
        // instead of being formatted into it.
        char szLine[128];
        // "enabled " carries a trailing blank to be as wide as "disabled", which keeps the times
        // in one column: scheme 1 from 8:05 to 17:30 gives "scheme 1: enabled  08:05-17:30".
        snprintf(szLine, sizeof szLine, "scheme %d: %s %02d:%02d-%02d:%02d", stWin.scheme,
                 stWin.enabled ? "enabled " : "disabled", stWin.startHour, stWin.startMinute,
                 stWin.endHour, stWin.endMinute);
        p_call.out << szLine << (stWin.valid ? "" : " (" + stWin.fault + ")")
                   << (stWin.covers ? " (holds the time)" : "")
                   << (stWin.scheme == stRep.current ? " <- in force" : "") << "\n";
    }
    // The factory set's number is schemeSum itself: with schemeSum 4 and current 4 the mark lands
    // on this line.
    p_call.out << "factory set: scheme " << stRep.schemeSum
               << ((uint32_t)stRep.current == stRep.schemeSum ? " <- in force" : "") << "\n";
    p_call.out << "time " << formatClock(stRep.time) << " ("
               << (stRep.simulatedClock ? "simulated" : "this machine's") << " clock), mode "
               << (stRep.automatic ? "auto" : "fixed") << "\n";
    p_call.out << stRep.reason << "\n";
    return Outcome::Ok;
}

Outcome Commands::clock(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one argument");
    Result<ClockState> res;
    if (p_call.args.empty()) {
        // Three ways lead to one ClockState: no argument asks, "real" passes an empty optional in
        // place of a time, and other text must parse as a time. Text that does not parse ends as a
        // usage error with the parser's reason, before setClock is called.
        res = m_objApi.clock();
    } else if (p_call.args[0] == "real") {
        res = m_objApi.setClock(std::nullopt);
    } else {
        ClockTime stTime;
        Reason stWhy;
        if (!parseClock(p_call.args[0], stTime, stWhy)) return p_call.usage(stWhy.text);
        res = m_objApi.setClock(stTime);
    }
    if (!res.ok()) return p_call.fail(*res.error);
    p_call.out << clockAnswer(res.value) << "\n";
    return Outcome::Ok;
}

Outcome Commands::wait(Call& p_call) {
    if (p_call.args.size() != 1) return p_call.usage("takes one number of seconds");
    // Only the number of arguments is checked here; the text goes on as typed, so a bad number
    // comes back as the call's error. Success prints nothing.
    Result<Done> res = m_objApi.wait(given(p_call.args[0]), p_call.fast);
    return res.ok() ? Outcome::Ok : p_call.fail(*res.error);
}

Outcome Commands::reset(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<Done> res = m_objApi.reset();
    if (!res.ok()) return p_call.fail(*res.error);
    // Every scheme's mark goes, where flush drops just one. This must stay behind the error check,
    // or a failed reset would lose the marks.
    m_setUnsaved.clear();
    p_call.out << kResetAnswer << "\n";
    return Outcome::Ok;
}

Outcome Commands::last(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<Done> res = m_objApi.last();
    if (!res.ok()) return p_call.fail(*res.error);
    // The scheme is asked for after last() has succeeded, so the mark dropped is that of the
    // scheme reported then. If this query fails, the mark stays and the command still answers Ok.
    if (Result<SchemeState> stScheme = m_objApi.scheme(); stScheme.ok())
        m_setUnsaved.erase(stScheme.value.scheme);
    p_call.out << kLastAnswer << "\n";
    return Outcome::Ok;
}
}  // namespace sensorctl
