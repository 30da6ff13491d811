// The host's choice between time-driven and fixed schemes, and of the scheme in force.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "TalvexTime.h"
#include "controller/HostCall.h"
#include "diag/SensorReport.h"
#include "sensor.h"

// Lets the host read and set two values that sensorThread also uses: the mode and the scheme in
// force. Both setters first poll isBusy, with no time limit, before they change anything. A mode
// other than 0 lets sensorThread pick the scheme by the clock, so a scheme set here then lasts
// only until a turn finds another one due.
void ControllerOps::waitForQuiet(const Ctrl& c) {
    while (isBusy(c)) TalvexTime::wait(TalvexTime(0, 500000));
}

bool ISensorController::getParamMode(int& p_nMode) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    p_nMode = m_nParamMode;
    return true;
}

bool ISensorController::getParamScheme(int& p_nScheme) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    p_nScheme = m_nCurScheme;
    return true;
}

bool ISensorController::setParamMode(int p_nMode) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    SNS_CHECK(0 == p_nMode || 1 == p_nMode, "0 == p_nMode || 1 == p_nMode", "p_nMode(%d)\n",
              p_nMode);
    ops::waitForQuiet(*this);
    m_nParamMode = p_nMode;
    return true;
}

// True does not prove a switch: with nSchemeSum at 4, a 4 selects the factory row, while 5 or -1
// changes nothing and still returns true.
bool ISensorController::setParamScheme(int p_nScheme) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    // Outside the rows there is nothing to switch to: the scheme in force stays.
    if (!SNS_CHECK(p_nScheme >= 0 && (u32)p_nScheme <= g_stSysConf.nSchemeSum,
                   "p_nScheme >= 0 && (u32)p_nScheme <= g_stSysConf.nSchemeSum", "p_nScheme(%d)\n",
                   p_nScheme))
        return true;
    if (!SNS_ASSERT(nullptr != m_ppUserKeyVal,
                    "p_nScheme(%d): no parameter sets before init or after uinit\n", p_nScheme))
        return false;
    ops::waitForQuiet(*this);
    switch_to(p_nScheme);
    return true;
}
