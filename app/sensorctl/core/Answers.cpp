/*
 * Turns the API's outcome and state structs into single lines of text. Nothing here reaches the
 * session, so an answer says only what the struct passed in holds.
 */
#include "Answers.h"

namespace sensorctl {

std::string flushAnswer(const FlushOutcome& p_stFlush) {
    return p_stFlush.factory ? "the factory set is in force: nothing to write"
                             : "scheme " + std::to_string(p_stFlush.scheme) + " written";
}

// These const pointers are visible to other files only through the extern declarations in
// Answers.h.
const char* const kResetAnswer = "factory state restored";
const char* const kLastAnswer = "stored values of the current scheme put back";

std::string modeAnswer(const SchemeState& p_stState) {
    return std::string("mode=") + (p_stState.automatic ? "auto" : "fixed");
}

std::string schemeAnswer(const SchemeState& p_stState) {
    return "scheme=" + std::to_string(p_stState.scheme) +
           (p_stState.factory ? " (factory set)" : "");
}

std::string clockAnswer(const ClockState& p_stClock) {
    return "clock=" + formatClock(p_stClock.time) +
           (p_stClock.simulated ? " (simulated)" : " (this machine's)");
}

}  // namespace sensorctl
