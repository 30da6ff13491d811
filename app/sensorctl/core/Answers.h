// The one-line answers people read after an operation, the same in the
// shell and on the settings page.
#ifndef SENSORCTL_ANSWERS_H
#define SENSORCTL_ANSWERS_H

#include <string>

#include "Api.h"

namespace sensorctl {

std::string flushAnswer(const FlushOutcome& p_stFlush);
extern const char* const kResetAnswer;
extern const char* const kLastAnswer;
std::string modeAnswer(const SchemeState& p_stState);
std::string schemeAnswer(const SchemeState& p_stState);
std::string clockAnswer(const ClockState& p_stClock);

}  // namespace sensorctl

#endif
