// The host's single-key operations on the scheme in force: set, read, restore
// and write to flash.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "SensorFile.h"
#include "controller/IspQuery.h"
#include "controller/HostCall.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"
#include "persist/SchemeFiles.h"
#include "sensor.h"

int ISensorController::setParameter(int p_nKey, int p_nVal, bool p_bCache) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return -1;
    SNS_DBG("p_Parameters22222222222(%d, %d)\n", p_nKey, p_nVal);
    KeyVal stKeyVal = {(u32)p_nKey, (u32)p_nVal};
    return setParameters(&stKeyVal, 1, p_bCache);
}

bool ISensorController::getParameter(int p_nKey, int& p_nVal) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    SNS_DBG("p_nKey(%d)\n", p_nKey);
    u32 nVal = 0;
    if (-1 != getKeyValFromCache((u32)m_nCurScheme, (u32)p_nKey, nVal)) {
        p_nVal = (int)nVal;
        return true;
    }
    // Not a key of the scheme: the ISP's live value, asked with the key as command.
    if (!SNS_ASSERT(ispAnswersValue((u32)p_nKey),
                    "get key(%d): the ISP answers a text or a list, not one value\n", p_nKey))
        return false;
    return SNS_CHECK(SNS_SUCCESS == ispQueryValue((u32)p_nKey, IA_CMD_OPT_GET, p_nVal),
                     "SNS_SUCCESS == doIaCmd(p_nKey, IA_CMD_OPT_GET, &p_nVal)",
                     "get key(%d) val from 2a err", p_nKey);
}

int ISensorController::restore(int p_nKey) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return -1;
    SNS_DBG("p_nKey(%d)\n", p_nKey);
    // With no scheme in force there is no row to search: the key is not found.
    const KeyVal* pRow = ops::schemeRow(*this, m_nCurScheme);
    int nPos = pRow ? ops::findPlace(*this, pRow, (u32)p_nKey) : -1;
    if (!SNS_CHECK(-1 != nPos, "-1 != nPos",
                   "restore key(%d) failed! make sure it is sensor ui key \n", p_nKey))
        return -1;
    // A copy: a handler may rewrite the value in place, and the store must not change.
    KeyVal stKeyVal = pRow[nPos];
    return setParameters(&stKeyVal, 1, false);
}

bool ISensorController::restoreAeMode() {
    if (0 != restore(KEY_EXPOSE_MODE)) return false;
    return 0 == restore(KEY_AUTO_FOCUS_MODE);
}

bool ISensorController::getMirrorValue(int& p_nVal) { return getParameter(KEY_MIRROR, p_nVal); }

int ISensorController::flush() {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return -1;
    // The factory set and "no scheme" have no file.
    KeyVal* pRow = ops::schemeRow(*this, m_nCurScheme);
    if (!pRow || (u32)m_nCurScheme >= g_stSysConf.nSchemeSum) return 0;
    int nRet = paramCheck();
    if (0 != nRet) return nRet;
    // A row laid out by a style this start could not read would overwrite the saved keys.
    if (!SNS_ASSERT(!ops::testFlag(*this, layout_unsure_flag),
                    "scheme %d not written: this start has no layout from its style\n",
                    m_nCurScheme))
        return -1;
    char szPath[256];
    schemeFilePath(m_nCurScheme, szPath, sizeof(szPath));
    return keyValToFile(szPath, pRow, m_nKeyValSum);
}
