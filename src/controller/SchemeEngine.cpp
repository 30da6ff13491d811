// Scheme engine: the time windows, the switch between rows and the sensor
// thread's turn.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "controller/ControllerCore.h"
#include "controller/ControllerOps.h"
#include "TalvexTime.h"
#include "diag/SensorReport.h"
#include "sensor.h"

namespace {

// Every row begins with the five scheme keys; the window is read by place.
enum { kPlaceEnable, kPlaceStartHour, kPlaceStartMin, kPlaceEndHour, kPlaceEndMin, kWindowPlaces };

u32 windowStart(const KeyVal* p_pRow) {
    return p_pRow[kPlaceStartHour].value * 100 + p_pRow[kPlaceStartMin].value;
}

u32 windowEnd(const KeyVal* p_pRow) {
    return p_pRow[kPlaceEndHour].value * 100 + p_pRow[kPlaceEndMin].value;
}

// The end is exclusive; a window whose end is not above its start covers nothing.
bool windowCovers(const KeyVal* p_pRow, u32 p_nTime) {
    return 0 != p_pRow[kPlaceEnable].value && windowStart(p_pRow) <= p_nTime &&
           p_nTime < windowEnd(p_pRow);
}

}  // namespace

KeyVal* ControllerOps::schemeRow(const Ctrl& c, int p_nScheme) {
    if (!c.m_ppUserKeyVal || p_nScheme < 0 || (u32)p_nScheme > g_stSysConf.nSchemeSum)
        return nullptr;
    return c.m_ppUserKeyVal[p_nScheme];
}

int ISensorController::judgeCurScheme(int& p_nScheme) {
    DeviceTime stNow = TXDeviceTime::getCurrentTime();
    u32 nTime = (u32)stNow.hour * 100 + stNow.minute;
    u32 nSchemeSum = g_stSysConf.nSchemeSum;
    if (0 == nSchemeSum) {
        p_nScheme = 0;
        return SNS_SUCCESS;
    }
    p_nScheme = (int)nSchemeSum;
    // Rows too short to hold a window never cover the time.
    if (!m_ppUserKeyVal || m_nKeyValSum < kWindowPlaces) return SNS_SUCCESS;
    for (u32 i = 0; i < nSchemeSum; ++i) {
        if (windowCovers(m_ppUserKeyVal[i], nTime)) {
            p_nScheme = (int)i;
            break;
        }
    }
    return SNS_SUCCESS;
}

int ISensorController::switch_to(int p_nScheme) {
    SNS_DBG("switch_to(): %d -> %d\n", m_nCurScheme, p_nScheme);
    KeyVal* pRow = ops::schemeRow(*this, p_nScheme);
    if (!SNS_ASSERT(nullptr != pRow, "p_nScheme(%d) m_nKeyValSum(%d)\n", p_nScheme, m_nKeyValSum))
        return SNS_SUCCESS;
    setFlagBits(m_nFlags, switching_flag);
    m_nLastScheme = m_nCurScheme;
    m_nCurScheme = p_nScheme;
    SNS_CHECK(SNS_SUCCESS == setParameters(pRow, m_nKeyValSum, true),
              "SNS_SUCCESS == setParameters(m_ppUserKeyVal[m_nCurScheme], m_nKeyValSum, true)",
              "m_nCurScheme(%d) m_nKeyValSum(%d)\n", m_nCurScheme, m_nKeyValSum);
    clearFlagBits(m_nFlags, switching_flag);
    return SNS_SUCCESS;
}

int ISensorController::sensorThread() {
    if (!ops::testFlag(*this, resetting_flag)) TalvexTime::wait(TalvexTime(1, 0));
    // The switch must not overlap a host operation on the rows; none runs during a reset.
    if (!ops::lockForTurn(*this)) return 0;
    if (0 != m_nParamMode) {
        int nScheme = 0;
        judgeCurScheme(nScheme);
        if (nScheme != m_nCurScheme && !ops::isBusy(*this)) {
            SNS_DBG("SCHEME: auto switch_to(%d)\n", nScheme);
            switch_to(nScheme);
        }
    }
    m_objMutex.Unlock(__FILE__, __LINE__);
    return 0;
}

int ISensorController::paramCheck() {
    const KeyVal* pRow = ops::schemeRow(*this, m_nCurScheme);
    if (!SNS_ASSERT(pRow && m_nKeyValSum >= kWindowPlaces, "m_nCurScheme(%d) m_nKeyValSum(%d)\n",
                    m_nCurScheme, m_nKeyValSum))
        return SNS_FLUSH_START_NOT_BEFORE_END;
    u32 nStart = windowStart(pRow);
    if (nStart > 2400) {
        SNS_DBG("failed!!!! nParamSchemeStartTime(%d)\n", nStart);
        return SNS_FLUSH_START_PAST_DAY;
    }
    u32 nEnd = windowEnd(pRow);
    if (nEnd > 2400) {
        SNS_DBG("failed!!!! nParamSchemeEndTime(%d)\n", nEnd);
        return SNS_FLUSH_END_PAST_DAY;
    }
    if (nStart < nEnd) return SNS_FLUSH_WRITTEN;
    SNS_DBG("failed!!!! nParamSchemeStartTime(%d) nParamSchemeEndTime(%d)\n", nStart, nEnd);
    return SNS_FLUSH_START_NOT_BEFORE_END;
}
