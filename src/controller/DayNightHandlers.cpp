// Day/night handlers: the ISP takes the switch times and the thresholds as
// whole records, the store keeps each field as a key of its own.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "controller/IspQuery.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"

namespace {

struct dn_time_st {
    u32 d2n_hour;
    u32 d2n_min;
    u32 n2d_hour;
    u32 n2d_min;
};

struct dn_thr_st {
    u32 d2n_thr;
    u32 n2d_thr;
};

struct TimeField {
    u32 key;
    u32 dn_time_st::*field;
};

const TimeField kTimeFields[] = {
    {KEY_DTN_H, &dn_time_st::d2n_hour},
    {KEY_DTN_M, &dn_time_st::d2n_min},
    {KEY_NTD_H, &dn_time_st::n2d_hour},
    {KEY_NTD_M, &dn_time_st::n2d_min},
};

}  // namespace

int ISensorController::doDNTime(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    // A sibling the scheme does not hold goes to the ISP as 0.
    dn_time_st stTime = {};
    for (const TimeField& stField : kTimeFields) {
        // Any command other than the first three stands for n2d_min.
        bool bApplied = stField.key == p_nKey ||
                        (KEY_NTD_M == stField.key && (p_nKey < KEY_DTN_H || p_nKey > KEY_NTD_H));
        if (bApplied)
            stTime.*stField.field = *(u32*)p_pVal;
        else
            getKeyValFromCache((u32)m_nCurScheme, stField.key, stTime.*stField.field);
    }
    SNS_PLAIN(
        "m_nCurScheme(%u) dn_time_st.d2n_hour(%u) dn_time_st.d2n_min(%u) dn_time_st.n2d_hour(%u) "
        "dn_time_st.n2d_min(%u) \n",
        (u32)m_nCurScheme, stTime.d2n_hour, stTime.d2n_min, stTime.n2d_hour, stTime.n2d_min);
    return doIaCmd(p_nKey, p_nDir, &stTime);
}

int ISensorController::doDNThr(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    dn_thr_st stThr = {};
    if (KEY_DTN_THR == p_nKey) {
        stThr.d2n_thr = *(u32*)p_pVal;
        getKeyValFromCache((u32)m_nCurScheme, KEY_NTD_THR, stThr.n2d_thr);
    } else {
        getKeyValFromCache((u32)m_nCurScheme, KEY_DTN_THR, stThr.d2n_thr);
        stThr.n2d_thr = *(u32*)p_pVal;
    }
    SNS_PLAIN("m_nCurScheme(%u) dn_thr_st.d2n_thr(%u) dn_thr_st.n2d_thr(%u)\n", (u32)m_nCurScheme,
              stThr.d2n_thr, stThr.n2d_thr);
    int nRet = doIaCmd(p_nKey, p_nDir, &stThr);
    // Re-applying the last saved set must not stop at a threshold the ISP rejects.
    return ops::testFlag(*this, restoring_flag) ? SNS_SUCCESS : nRet;
}

bool ISensorController::getDNMode(int& p_nMode) {
    return SNS_SUCCESS == ispQueryValue(IA_CMD_DN_MODE_STATUS, IA_CMD_OPT_GET, p_nMode);
}
