// Parameter application and the value cache: a list of pairs goes through
// the key-command map to its handlers, and what was applied is remembered in
// the current scheme's row.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "SensorSchemeKeys.h"
#include "controller/ControllerOps.h"
#include "controller/KeyIndex.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"
#include "sensor.h"

namespace {

// Only these handler results are worth an error report.
bool isReportedFailure(int p_nRet) { return -1 == p_nRet || -4 == p_nRet || -5 == p_nRet; }

// A key missing from the map still reaches the ISP, as its own command number.
void fillFallbackRow(keycmd& p_stRow, u32 p_nKey) {
    static const char kKeyName[] = "unknow key";
    static const char kFuncName[] = "ISensorController::doIaCmd";
    p_stRow.key = p_nKey;
    p_stRow.ia_cmd = p_nKey;
    p_stRow.func = &ISensorController::doIaCmd;
    static_assert(sizeof(kKeyName) <= sizeof(p_stRow.key_name), "key name fits");
    static_assert(sizeof(kFuncName) <= sizeof(p_stRow.func_name), "handler name fits");
    for (size_t i = 0; i < sizeof(kKeyName); ++i) p_stRow.key_name[i] = kKeyName[i];
    for (size_t i = 0; i < sizeof(kFuncName); ++i) p_stRow.func_name[i] = kFuncName[i];
}

}  // namespace

int ISensorController::setParameters(KeyVal* p_pKeyval, u32 p_nNum, bool p_bCache) {
    if (0 == p_nNum) return SNS_SUCCESS;
    if (!SNS_CHECK(p_pKeyval, "NULL != p_pKeyval", "p_nNum(%u)\n", p_nNum)) return -1;
    for (u32 i = 0; i < p_nNum; ++i) {
        KeyVal& stPair = p_pKeyval[i];
        if (p_bCache && isKeyValNewest(stPair)) {
            SNS_PLAIN(
                "ignore, (%u,%u) is newest, m_nFlags.switching_flag(%d), m_nLastScheme(%d), "
                "m_nCurScheme(%d)!!!\n",
                stPair.key, stPair.value, ops::testFlag(*this, switching_flag) ? 1 : 0,
                m_nLastScheme, m_nCurScheme);
            continue;
        }
        if (!isSchemeKey(stPair.key)) {
            // The map's own row, as findFromKeyCmdMap would copy it out.
            const int nRow = keyCmdRow(m_pKeyIndex, m_pKeyCmdMap, stPair.key);
            keycmd stFallback;
            if (!SNS_CHECK(-1 != nRow,
                           "-1 != findFromKeyCmdMap(m_pKeyCmdMap, p_pKeyval[i].key, stKeyCmdTmp)",
                           "p_pKeyval[%u].key(%u)", i, stPair.key)) {
                SNS_PLAIN_C(SNS_COLOR_GREEN, "not find (%d) \n", (int)stPair.key);
                fillFallbackRow(stFallback, stPair.key);
            }
            const keycmd& stKeyCmdTmp = nRow >= 0 ? m_pKeyCmdMap[nRow] : stFallback;
            SNS_PLAIN_C_INPLACE(SNS_COLOR_RED,
                                "====================== set %s (%d,%d) func:%s ia_cmd:%d "
                                "=====================\n",
                                stKeyCmdTmp.key_name, (int)stPair.key, (int)stPair.value,
                                stKeyCmdTmp.func_name, (int)stKeyCmdTmp.ia_cmd);
            // A zeroed row has no handler: it goes the way of an unknown key.
            SensorCmdFunc pFunc = stKeyCmdTmp.func ? stKeyCmdTmp.func : &ISensorController::doIaCmd;
            int nRet = (this->*pFunc)(stKeyCmdTmp.ia_cmd, IA_CMD_OPT_SET, &stPair.value);
            if (SNS_SUCCESS != nRet) {
                if (isReportedFailure(nRet))
                    SNS_ERR("set %s (%d,%d) func:%s ia_cmd:%d ~~~failed ia_ret=%d\n",
                            stKeyCmdTmp.key_name, (int)stPair.key, (int)stPair.value,
                            stKeyCmdTmp.func_name, (int)stKeyCmdTmp.ia_cmd, nRet);
                return -(int)stPair.key;
            }
        }
        // A handler may have changed the value in place; the cache takes what it left.
        if (p_bCache && -1 == setKeyValToCache((u32)m_nCurScheme, stPair.key, stPair.value, false))
            SNS_DBG(
                "SET_KEY_VAL FAILED, m_nCurScheme(%d), p_pKeyval[%d].key(%d), "
                "p_pKeyval[%d].value(%d),  maybe jixin\n",
                m_nCurScheme, (int)i, (int)stPair.key, (int)i, (int)stPair.value);
    }
    return SNS_SUCCESS;
}

int ISensorController::setKeyValToCache(u32 p_nScheme, u32 p_nKey, u32 p_nVal, bool p_bFct) {
    // Without the permission the factory row, and a scheme of -1, are refused.
    bool bRefused =
        p_bFct ? p_nScheme > g_stSysConf.nSchemeSum : p_nScheme >= g_stSysConf.nSchemeSum;
    if (bRefused) return -2;
    if (0 == m_nKeyValSum || !m_ppUserKeyVal || !m_ppUserKeyVal[p_nScheme]) return -1;
    KeyVal* pRow = m_ppUserKeyVal[p_nScheme];
    int nPlace = ops::findPlace(*this, pRow, p_nKey);
    if (nPlace >= 0) pRow[nPlace].value = p_nVal;
    return nPlace;
}

int ISensorController::getKeyValFromCache(u32 p_nScheme, u32 p_nKey, u32& p_nVal) {
    if (p_nScheme > g_stSysConf.nSchemeSum) {
        SNS_PLAIN("can not find val, invalid sheme(%d) \n", (int)p_nScheme);
        return -1;
    }
    if (0 == m_nKeyValSum || !m_ppUserKeyVal || !m_ppUserKeyVal[p_nScheme]) return -1;
    const KeyVal* pRow = m_ppUserKeyVal[p_nScheme];
    int nPlace = ops::findPlace(*this, pRow, p_nKey);
    if (nPlace >= 0) p_nVal = pRow[nPlace].value;
    return nPlace;
}

int ControllerOps::findPlace(const Ctrl& c, const KeyVal* p_pRow, u32 p_nKey) {
    // Every row holds the same keys in the same order, so one index serves them all.
    bool bIndexed = c.m_pKeyIndex && c.m_pKeyIndex->coversRows(c.m_ppUserKeyVal, c.m_nKeyValSum);
    int nPlace = bIndexed ? c.m_pKeyIndex->place(p_nKey) : -1;
    if (bIndexed && (nPlace < 0 || p_pRow[nPlace].key == p_nKey)) return nPlace;
    for (u32 i = 0; i < c.m_nKeyValSum; ++i)
        if (p_pRow[i].key == p_nKey) return (int)i;
    return -1;
}

bool ISensorController::isKeyValNewest(const KeyVal& p_stKeyVal) {
    // During a switch the row in force on the ISP is still the previous scheme's.
    int nScheme = ops::testFlag(*this, switching_flag) ? m_nLastScheme : m_nCurScheme;
    u32 nCached = 0;
    return getKeyValFromCache((u32)nScheme, p_stKeyVal.key, nCached) >= 0 &&
           nCached == p_stKeyVal.value;
}
