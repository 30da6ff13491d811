// The host's rule for a scheme's time window: what flush accepts, and the
// minutes a person may type. The module keeps its own check; this rule refuses
// everything that one refuses, with the same result, and adds only that a
// minute lies within its hour.
#ifndef SENSORCTL_SCHEMEWINDOW_H
#define SENSORCTL_SCHEMEWINDOW_H

#include <stdint.h>

#include <string>

#include "Reason.h"
#include "SensorFlushResult.h"
#include "SensorSchemeKeys.h"

namespace sensorctl {

// The window's times are compared as HHMM: the end may be 24:00 itself.
inline constexpr uint32_t kDayEnd = 2400;
inline constexpr uint32_t kLastMinute = 59;

struct WindowTimes {
    uint32_t startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
};

enum class WindowFault { None, StartPastDay, EndPastDay, StartNotBeforeEnd, MinutePastHour };

WindowFault windowFault(const WindowTimes& p_stWin);
// The module's flush result for the fault: SNS_FLUSH_WRITTEN where flush would write.
int flushResultOf(WindowFault p_eFault);
// The fault a flush result stands for; None for any other result.
WindowFault faultOfFlushResult(int p_nResult);
// The fault for people: "its start lies past 24:00", ...; no code for None.
Reason faultReason(WindowFault p_eFault);
// "08:00-17:30"
std::string windowText(const WindowTimes& p_stWin);
// "08:05"
std::string hhmm(uint32_t p_nHour, uint32_t p_nMinute);

}  // namespace sensorctl

#endif
