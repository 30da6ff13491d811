// The owner's operations on schemes and time: flush, last, reset, mode,
// scheme, schemes, status, clock and wait.
#include <chrono>
#include <thread>

#include "Journal.h"
#include "LocalApiHeld.h"
#include "SchemeWindow.h"
#include "host_sim.h"
#include "sensor.h"

namespace sensorctl {

namespace {

// Long enough for any window test, short enough that a typo does not hang a script.
const int64_t kMaxWaitSeconds = 3600;
// The simulated second of a fast wait, in real time.
const double kFastScale = 0.002;

// Turns a non-zero flush result into a reason: a fault in the scheme's window if the result stands
// for one, otherwise a file that was not written, with the raw number.
Reason flushRefusal(int p_nResult, int p_nScheme) {
    const std::string strScheme = std::to_string(p_nScheme);
    const WindowFault eFault = faultOfFlushResult(p_nResult);
    if (eFault != WindowFault::None)
        return because(Why::WindowFlush, {{"scheme", strScheme}}, faultReason(eFault));
    return because(Why::FileNotWritten,
                   {{"scheme", strScheme}, {"result", std::to_string(p_nResult)}});
}

}  // namespace

// Reads the state afresh from the controller; the caller must hold the session.
SchemeState LocalApi::schemeState() {
    SchemeState stState;
    m_objSession.controller().getParamScheme(stState.scheme);
    // The factory scheme has the number just past the ordinary ones: with nSchemeSum at 4, schemes
    // 0 to 3 are ordinary and 4 is the factory's.
    stState.factory = (u32)stState.scheme == g_stSysConf.nSchemeSum;
    int nMode = 0;
    m_objSession.controller().getParamMode(nMode);
    stState.automatic = nMode != 0;
    return stState;
}

Result<FlushOutcome> LocalApi::flush() {
    Held held(*this);
    FlushOutcome stOut;
    m_objSession.controller().getParamScheme(stOut.scheme);
    Reason stWhy;
    // A negative scheme skips this check, as the cast would turn it into a huge number.
    if (stOut.scheme >= 0 && !presets::clearForWrite((uint32_t)stOut.scheme, stWhy))
        return refusal<FlushOutcome>(failure("flush", stWhy));
    const int nResult = m_objSession.controller().flush();
    // Zero is success; any other result goes into the error both as a reason and as the number
    // itself.
    if (nResult != 0)
        return refusal<FlushOutcome>(
            failure("flush", flushRefusal(nResult, stOut.scheme), nResult));
    // The answer takes its factory flag from the event, so the client that asked and the
    // subscribers are told the same.
    const Change stChange = flushed(stOut.scheme);
    stOut.factory = stChange.factory;
    publish(stChange);
    return success(stOut);
}

Change LocalApi::flushed(int p_nScheme) {
    Change stChange;
    stChange.kind = "flush";
    stChange.scheme = p_nScheme;
    // Wider than the test in schemeState(): with nSchemeSum at 4, both -1 and 5 count as factory
    // here.
    stChange.factory = p_nScheme < 0 || (u32)p_nScheme >= g_stSysConf.nSchemeSum;
    return stChange;
}

Result<Done> LocalApi::last() {
    Held held(*this);
    if (!m_objSession.controller().resetToLastParameters())
        return refusal<Done>(failure("last", because(Why::LastFailed)));
    publish(reloadChange("last"));
    return success(Done{});
}

// Runs a host layer's function with the session held, then publishes the changes it returns. The
// mutex is not recursive, so that function must not call an operation that takes Held, or it would
// deadlock.
bool LocalApi::onSession(const SessionCall& p_fn) {
    Held held(*this);
    for (Change& stChange : p_fn(m_objSession)) {
        // Only the id and value are kept from the function; the name and description are filled in
        // again from the current style.
        for (KeyValue& stValue : stChange.params) stValue = keyValue(stValue.id, stValue.value);
        publish(stChange);
    }
    // Claims a scheme change made by the function at once; left to the watching thread, it would
    // be published as an automatic switch.
    noteScheme(false);
    return true;
}

Result<Done> LocalApi::reset() {
    Held held(*this);
    Reason stWhy;
    if (!presets::clearForWrite({}, stWhy)) return refusal<Done>(failure("reset", stWhy));
    // The result is kept until the end: even after a failed reset the style is read again and the
    // subscribers are told.
    const bool bDone = m_objSession.controller().resetParameters();
    m_objSession.styleChanged();
    // Held refreshed before the reset, so it is done again here, after styleChanged(); the names
    // are then current before any event goes out.
    refresh();
    Change stChange;
    stChange.kind = "reset";
    publish(stChange);
    noteScheme(false);
    if (!bDone) return refusal<Done>(failure("reset", because(Why::ResetFailed)));
    return success(Done{});
}

Result<SchemeState> LocalApi::mode() {
    Held held(*this);
    return success(schemeState());
}

Result<SchemeState> LocalApi::setMode(const Given& p_stMode) {
    Held held(*this);
    const std::string strMode = shownText(p_stMode);
    // Both the words and the digits are accepted; -1 marks anything else.
    const int nMode = strMode == "auto" || strMode == "1"    ? 1
                      : strMode == "fixed" || strMode == "0" ? 0
                                                             : -1;
    if (nMode < 0)
        return refusal<SchemeState>(failure("mode", because(Why::NotMode, {{"mode", strMode}})));
    // Read before the change, because afterwards there is no telling whether the mode really
    // moved. Setting "auto" twice publishes one event at most.
    const bool bWasAuto = schemeState().automatic;
    m_objSession.controller().setParamMode(nMode);
    if (bWasAuto == (nMode != 0)) return success(schemeState());
    Change stChange;
    stChange.kind = "mode";
    stChange.mode = nMode ? "auto" : "fixed";
    publish(stChange);
    return success(schemeState());
}

Result<SchemeState> LocalApi::scheme() {
    Held held(*this);
    return success(schemeState());
}

Result<SchemeState> LocalApi::selectScheme(const Given& p_stScheme) {
    Held held(*this);
    int64_t nScheme = 0;
    Reason stWhy;
    // The upper bound is included because it is the factory scheme: with nSchemeSum at 4, 4 is
    // accepted and 5 refused.
    if (!parseGiven(p_stScheme, 0, g_stSysConf.nSchemeSum, nScheme, stWhy))
        return refusal<SchemeState>(failure(
            "scheme", because(Why::SchemeRange,
                              {{"factory", std::to_string(g_stSysConf.nSchemeSum)}}, stWhy)));
    m_objSession.controller().setParamScheme((int)nScheme);
    // Reads back the scheme in force and publishes only if it differs from the last one noted, so
    // choosing the current scheme again is silent.
    noteScheme(false);
    return success(schemeState());
}

Result<SchemeReport> LocalApi::schemes() {
    Held held(*this);
    return success(schemeReport(m_objSession));
}

Result<StatusReport> LocalApi::status() {
    Held held(*this);
    return success(statusReport(m_objSession, m_strRole));
}

Result<ClockState> LocalApi::clock() {
    Held held(*this);
    return success(ClockState{m_objSession.now(), m_objSession.clock().has_value()});
}

Result<ClockState> LocalApi::setClock(const std::optional<ClockTime>& p_optTime) {
    Held held(*this);
    // Kept for the comparison below; no value means the machine's clock is in use.
    const std::optional<ClockTime> optBefore = m_objSession.clock();
    if (p_optTime)
        m_objSession.setClock(*p_optTime);
    else
        m_objSession.useRealClock();
    Change stChange;
    stChange.kind = "clock";
    stChange.clock = ClockState{m_objSession.now(), m_objSession.clock().has_value()};
    const std::optional<ClockTime> optAfter = m_objSession.clock();
    // The machine's clock for the machine's clock, or a simulated time for the same one.
    const bool bSame = optBefore.has_value() == optAfter.has_value() &&
                       (!optAfter || formatClock(*optBefore) == formatClock(*optAfter));
    // Subscribers hear only of a real change, while the caller gets the clock's state either way.
    if (!bSame) publish(stChange);
    return success(stChange.clock);
}

// The session is not held: the sensor thread and the other clients go on meanwhile.
Result<Done> LocalApi::wait(const Given& p_stSeconds, bool p_bFast) {
    int64_t nSeconds = 0;
    Reason stWhy;
    if (!parseGiven(p_stSeconds, 0, kMaxWaitSeconds, nSeconds, stWhy))
        return refusal<Done>(failure("wait", stWhy));
    // A plain wait is real time and leaves the simulation's scale alone.
    if (!p_bFast) {
        std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
        return success(Done{});
    }
    // The sensor thread waits one second per turn: count its waits on a fast
    // scale, which a wait under way follows too.
    host_sim::setTimeScale(kFastScale);
    // One turn more than asked, since the one under way may be partly over: from a count of 100, 5
    // seconds wait for 106.
    const uint64_t nTarget = host_sim::waitCount() + (uint64_t)nSeconds + 1;
    // A limit in real time, 7 s for a wait of 5, ends the loop if the count stops rising.
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(2 + nSeconds);
    while (host_sim::waitCount() < nTarget && std::chrono::steady_clock::now() < tLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The scale is not local to this call, so every way out after the fast scale is set must pass
    // here.
    host_sim::setTimeScale(1);
    return success(Done{});
}

}  // namespace sensorctl
