/*
 * Turns the live state of a session's controller into plain report values that can be printed or
 * sent on. schemeReport asks the controller for the mode, the scheme in force and the one the time
 * of day selects, then reads each scheme's window from the controller's cache and judges it
 * against the clock. The sentence for people is built last, because reasonOf reads the fields and
 * windows filled before it. statusReport gathers the module's, the root's and the process's own
 * data and embeds a scheme report taken in the same call.
 */
#include "Reports.h"

#include <unistd.h>

#include "SchemeWindow.h"
#include "sensor.h"

namespace sensorctl {

namespace {

WindowTimes timesOf(const SchemeWindow& p_stWin) {
    return {(uint32_t)p_stWin.startHour, (uint32_t)p_stWin.startMinute, (uint32_t)p_stWin.endHour,
            (uint32_t)p_stWin.endMinute};
}

// A negative number means no scheme and the number equal to the sum means the factory set: with a
// sum of 4, 0 to 3 are ordinary schemes and 4 is the factory set.
std::string schemeName(int p_nScheme, uint32_t p_nSum) {
    if (p_nScheme < 0) return "none";
    return (uint32_t)p_nScheme == p_nSum ? "the factory set"
                                         : "scheme " + std::to_string(p_nScheme);
}

std::string reasonOf(const SchemeReport& p_stRep) {
    const std::string strNow = hhmm((uint32_t)p_stRep.time.hour, (uint32_t)p_stRep.time.minute);
    const std::string strCurrent = schemeName(p_stRep.current, p_stRep.schemeSum);
    if (!p_stRep.automatic) return "fixed mode: " + strCurrent + " stays as selected";
    std::string strJudged;
    // The cast turns a judged value of -1 into a huge number, so it takes the else branch together
    // with the factory set's number, and neither indexes the windows.
    if ((uint32_t)p_stRep.judged < p_stRep.windows.size())
        strJudged = strNow + " lies in the window " +
                    windowText(timesOf(p_stRep.windows[p_stRep.judged])) + " of scheme " +
                    std::to_string(p_stRep.judged);
    else
        strJudged = "no enabled window holds " + strNow + ", so the factory set";
    // The judged scheme and the one in force can differ for a while, so the text names the second
    // only then: judged 1 with current 0 ends in "scheme 0 is in force until the sensor thread's
    // next turn switches".
    if (p_stRep.judged == p_stRep.current) return "by time of day: " + strJudged;
    return "by time of day: " + strJudged + "; " + strCurrent +
           " is in force until the sensor thread's next turn switches";
}

}  // namespace

SchemeReport schemeReport(Session& p_objSession) {
    ISensorController& objCtrl = p_objSession.controller();
    SchemeReport stRep;
    int nMode = 0;
    objCtrl.getParamMode(nMode);
    stRep.automatic = nMode != 0;
    objCtrl.getParamScheme(stRep.current);
    objCtrl.judgeCurScheme(stRep.judged);
    stRep.schemeSum = g_stSysConf.nSchemeSum;
    stRep.time = p_objSession.now();
    stRep.simulatedClock = p_objSession.clock().has_value();
    // Hour and minute are packed as decimal digits, 07:05 giving 705. This is no count of minutes,
    // but it sorts like the time of day, which is all the comparison below needs.
    const int nNow = stRep.time.hour * 100 + stRep.time.minute;
    for (uint32_t i = 0; i < stRep.schemeSum; ++i) {
        u32 nWords[5] = {0, 0, 0, 0, 0};
        // The five keys follow each other from KEY_SCHEME_ENABLE: enable, start hour, start
        // minute, end hour, end minute.
        for (u32 k = 0; k < 5; ++k) objCtrl.getKeyValFromCache(i, KEY_SCHEME_ENABLE + k, nWords[k]);
        SchemeWindow stWin;
        stWin.scheme = (int)i;
        stWin.enabled = nWords[0] != 0;
        stWin.startHour = (int)nWords[1];
        stWin.startMinute = (int)nWords[2];
        stWin.endHour = (int)nWords[3];
        stWin.endMinute = (int)nWords[4];
        const WindowFault eFault = windowFault({nWords[1], nWords[2], nWords[3], nWords[4]});
        stWin.valid = eFault == WindowFault::None;
        stWin.fault = faultReason(eFault).text;
        // As the module judges the time of day, a window it would not flush included.
        const u32 nStart = nWords[1] * 100 + nWords[2], nEnd = nWords[3] * 100 + nWords[4];
        // The start belongs to the window and the end does not: 800 to 1730 covers 08:00 but not
        // 17:30. A window whose start is not below its end, such as 2200 to 600, covers no time.
        stWin.covers = stWin.enabled && nStart <= (u32)nNow && (u32)nNow < nEnd;
        stRep.windows.push_back(stWin);
    }
    stRep.reason = reasonOf(stRep);
    return stRep;
}

StatusReport statusReport(Session& p_objSession, const std::string& p_strRole) {
    ISensorController& objCtrl = p_objSession.controller();
    StatusReport stRep;
    stRep.sensorType = objCtrl.getSensorType();
    stRep.started = objCtrl.getSensorStatus() != 0;
    stRep.root = p_objSession.root();
    stRep.device = deviceName(p_objSession.device());
    stRep.detail = p_objSession.module().getDetail();
    stRep.sensorFile = p_objSession.sensorFile();
    objCtrl.getCameraVerInf(stRep.version);
    objCtrl.getDNMode(stRep.dnMode);
    objCtrl.getZoomValue(stRep.zoomPosition, stRep.zoomRatio);
    stRep.ownerPid = (int)getpid();
    stRep.ownerRole = p_strRole;
    stRep.schemes = schemeReport(p_objSession);
    return stRep;
}

}  // namespace sensorctl
