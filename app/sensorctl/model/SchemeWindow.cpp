/*
 * Judges a scheme's time window and carries the verdict between a fault, the module's flush result
 * and a reason for people. Hour and minute are folded into one HHMM number, so the order of the
 * two times and the 24:00 limit are plain integer comparisons. The minute rule is the host's
 * alone: it shows in the fault and its reason but has no flush result.
 */
#include "SchemeWindow.h"

#include <stdio.h>

namespace sensorctl {

WindowFault windowFault(const WindowTimes& p_stWin) {
    // 64 bits: hours as large as a key holds must not wrap into the day.
    const uint64_t nStart = (uint64_t)p_stWin.startHour * 100 + p_stWin.startMinute;
    const uint64_t nEnd = (uint64_t)p_stWin.endHour * 100 + p_stWin.endMinute;
    if (nStart > kDayEnd) return WindowFault::StartPastDay;
    if (nEnd > kDayEnd) return WindowFault::EndPastDay;
    if (nStart >= nEnd) return WindowFault::StartNotBeforeEnd;
    // Tested last, so a window that flush refuses gets flush's fault first. 08:75-09:00 becomes
    // 875 and 900, passes the three tests above and is caught only here.
    if (p_stWin.startMinute > kLastMinute || p_stWin.endMinute > kLastMinute)
        return WindowFault::MinutePastHour;
    return WindowFault::None;
}

int flushResultOf(WindowFault p_eFault) {
    switch (p_eFault) {
        case WindowFault::StartPastDay:
            return SNS_FLUSH_START_PAST_DAY;
        case WindowFault::EndPastDay:
            return SNS_FLUSH_END_PAST_DAY;
        case WindowFault::StartNotBeforeEnd:
            return SNS_FLUSH_START_NOT_BEFORE_END;
        case WindowFault::None:
        case WindowFault::MinutePastHour:
            break;
    }
    return SNS_FLUSH_WRITTEN;
}

// Inverts flushResultOf by trying the faults that have a result of their own, which keeps the
// pairing in one place.
WindowFault faultOfFlushResult(int p_nResult) {
    for (WindowFault eFault :
         {WindowFault::StartPastDay, WindowFault::EndPastDay, WindowFault::StartNotBeforeEnd})
        if (flushResultOf(eFault) == p_nResult) return eFault;
    return WindowFault::None;
}

Reason faultReason(WindowFault p_eFault) {
    switch (p_eFault) {
        case WindowFault::StartPastDay:
            return because(Why::StartPastDay);
        case WindowFault::EndPastDay:
            return because(Why::EndPastDay);
        case WindowFault::StartNotBeforeEnd:
            return because(Why::StartNotBeforeEnd);
        case WindowFault::MinutePastHour:
            return because(Why::MinutePastHour);
        case WindowFault::None:
            break;
    }
    return Reason{};
}

std::string hhmm(uint32_t p_nHour, uint32_t p_nMinute) {
    // Two 32-bit numbers of ten digits, the colon and the terminator need 22 bytes.
    char szText[24];
    snprintf(szText, sizeof szText, "%02u:%02u", p_nHour, p_nMinute);
    return szText;
}

std::string windowText(const WindowTimes& p_stWin) {
    return hhmm(p_stWin.startHour, p_stWin.startMinute) + "-" +
           hhmm(p_stWin.endHour, p_stWin.endMinute);
}

}  // namespace sensorctl
