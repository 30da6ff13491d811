// The commands on the camera itself: the lens, the logs, the debug level, status.
#include <algorithm>
#include <iomanip>

#include "CommandCall.h"
#include "Json.h"

namespace sensorctl {

namespace {

// Runs the commands that act on the camera or report its state. Each one checks its arguments,
// makes its request through the Api, and prints either the result or the error. The two log
// commands share one loop and differ in the read call, the saved position and the word for dropped
// entries. Those positions live in the Commands object, so each log command carries on where the
// previous one stopped. The key below serves only to explain a failed restore of the exposure and
// focus modes.
constexpr uint32_t kFocusModeKey = 1536;

}  // namespace

// Serves several command names: the name itself is handed to the Api to say which part of the lens
// is meant. Only the argument of iris is checked here; for the others the Api's error is what the
// user sees.
Outcome Commands::lens(Call& p_call) {
    if (p_call.args.size() != 1) return p_call.usage("takes one argument");
    const std::string& strArg = p_call.args[0];
    if (p_call.name == "iris" && strArg != "up" && strArg != "down")
        return p_call.usage("\"" + strArg + "\" is neither up nor down");
    Result<LensState> res = m_objApi.lens(p_call.name, given(strArg));
    if (!res.ok()) return p_call.fail(*res.error);
    const LensState& stLens = res.value;
    // The iris answer repeats the direction asked for, as no position is printed for it. For zoom
    // and focus a negative position prints nothing, yet the command still succeeds. The zoom ratio
    // is held in thousandths, so 2500 is shown as x2.50.
    if (stLens.axis == "iris")
        p_call.out << "iris " << strArg << "\n";
    else if (stLens.position >= 0 && stLens.axis == "zoom")
        p_call.out << "zoom=" << stLens.position << " (x" << std::fixed << std::setprecision(2)
                   << stLens.ratio / 1000.0 << ")\n"
                   << std::defaultfloat;
    else if (stLens.position >= 0)
        p_call.out << "focus=" << stLens.position << "\n";
    return Outcome::Ok;
}

Outcome Commands::ae(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<Done> res = m_objApi.restoreAe();
    if (!res.ok()) {
        // The module puts the focus mode back after the exposure mode; a camera
        // without a lens has no focus mode to put back.
        Result<std::vector<StyleParam>> stStyle = m_objApi.list();
        // The clearer message is given only when the list could be read and lacks the focus key.
        // If the list fails as well, or the key is there, the first error is reported unchanged.
        if (stStyle.ok() && std::none_of(stStyle.value.begin(), stStyle.value.end(),
                                         [](const StyleParam& p) { return p.id == kFocusModeKey; }))
            return p_call.fail(
                "the exposure mode is put back, but this camera has no focus mode "
                "(key " +
                std::to_string(kFocusModeKey) + ", KEY_AUTO_FOCUS_MODE, is not in its style)");
        return p_call.fail(*res.error);
    }
    p_call.out << "exposure and focus modes put back\n";
    return Outcome::Ok;
}

// p_nSeen is a reference to the member that holds this log's position, so what is read here is not
// shown again by the next call.
Outcome Commands::follow(Call& p_call, LogRead p_fnRead, uint64_t& p_nSeen, const char* p_szWhat) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    if (p_call.cleared && p_call.followed)
        return p_call.usage("--clear and --follow do not go together");
    // Refused before anything is read, since calling an empty std::function in the loop condition
    // would throw.
    if (p_call.followed && !m_fnFollow) return p_call.usage("--follow needs the interactive shell");
    // The body runs once without --follow. With it, m_fnFollow is called after each pass and does
    // the waiting; when it returns false the command ends with success, while a failed read ends
    // it with an error.
    do {
        Result<LogLines> res = (m_objApi.*p_fnRead)(p_nSeen);
        if (!res.ok()) return p_call.fail(*res.error);
        // The position moves before the test for --clear, and that is all clearing does: the
        // entries are read, skipped and never printed.
        p_nSeen = res.value.next;
        if (p_call.cleared) return Outcome::Ok;
        if (res.value.missed)
            p_call.out << "(" << res.value.missed << " earlier " << p_szWhat << " dropped)\n";
        for (const std::string& strLine : res.value.entries) p_call.out << strLine << "\n";
        // Pushes the lines out before the wait in the loop condition; otherwise they could sit in
        // the buffer until more arrive.
        p_call.out.flush();
    } while (p_call.followed && m_fnFollow());
    return Outcome::Ok;
}

Outcome Commands::ispLog(Call& p_call) { return follow(p_call, &Api::ispLog, m_nIspSeen, "calls"); }

Outcome Commands::videoLog(Call& p_call) {
    return follow(p_call, &Api::videoLog, m_nVideoSeen, "notes");
}

Outcome Commands::debug(Call& p_call) {
    // Accepts "3" and "3 abort", but not abort alone in second place of a longer line. The level
    // is not checked here but passed on as given.
    if (p_call.args.empty() || p_call.args.size() > 2 ||
        (p_call.args.size() == 2 && p_call.args[1] != "abort"))
        return p_call.usage("takes a level and perhaps abort");
    Result<DebugState> res = m_objApi.debug(given(p_call.args[0]), p_call.args.size() == 2);
    if (!res.ok()) return p_call.fail(*res.error);
    p_call.out << "debug level " << res.value.level
               << (res.value.abort ? ", abort on a failed check" : "") << "\n";
    return Outcome::Ok;
}

Outcome Commands::status(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<StatusReport> res = m_objApi.status();
    if (!res.ok()) return p_call.fail(*res.error);
    const StatusReport& stRep = res.value;
    // JSON output replaces the text report completely, so a program reading it gets one value on
    // one line.
    if (p_call.json) {
        p_call.out << toJson(stRep).dump() << "\n";
        return Outcome::Ok;
    }
    p_call.out << "root " << stRep.root << " (" << stRep.device << ")\n"
               << "owner: process " << stRep.ownerPid << " (sensorctl " << stRep.ownerRole << ")\n"
               << "module: sensor type " << stRep.sensorType << ", "
               << (stRep.started ? "started" : "not started") << ", detail " << stRep.detail << "\n"
               << "sensor: " << stRep.version << " from " << stRep.sensorFile << "\n"
               << "day/night mode " << stRep.dnMode << ", zoom " << stRep.zoomPosition << "\n"
               << "mode " << (stRep.schemes.automatic ? "auto" : "fixed") << ", scheme "
               << stRep.schemes.current << ", time " << formatClock(stRep.schemes.time) << "\n"
               << stRep.schemes.reason << "\n";
    return Outcome::Ok;
}
}  // namespace sensorctl
