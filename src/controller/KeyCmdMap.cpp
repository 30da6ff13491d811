// The key-command map: for every parameter key, the ISP command that carries
// it and the handler that applies it.
#define SNS_UNIT "ISensorController.cpp"

#include <stdlib.h>
#include <string.h>

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "controller/KeyIndex.h"
#include "diag/SensorReport.h"

// The first build is sized by this; every later one by the real row count.
keycmd* g_pKeyCmdMap = nullptr;
u32 g_nKeyCmdNum = 100;

namespace {

struct KeyCmdRow {
    u32 key;
    u32 ia_cmd;
    SensorCmdFunc func;
    const char* key_name;
    const char* func_name;
};

#define KEY_ROW(name, key, cmd, handler) \
    { key, cmd, &ISensorController::handler, #name, "&ISensorController::" #handler }
// The scheme keys are only stored, never sent to the ISP.
#define SCHEME_ROW(name, key) \
    { key, 0, nullptr, #name, "NULL" }

const KeyCmdRow kRows[KEY_CMD_MAP_ROWS] = {
    KEY_ROW(KEY_BRIGHTNESS, 34, 34, doIaCmd),
    KEY_ROW(KEY_SATURATION, 2337, 2337, doIaCmd),
    KEY_ROW(KEY_CONTRAST, 2353, 2353, doIaCmd),
    KEY_ROW(KEY_SHARPNESS, 2321, 2321, doIaCmd),
    KEY_ROW(KEY_METER_AREA, 96, 96, doIaCmd),
    KEY_ROW(KEY_EXPOSE_MODE, 16, 16, doIaCmd),
    KEY_ROW(KEY_MAX_SHUTTER, 49, 49, doIaCmd),
    KEY_ROW(KEY_FIX_SHUTTER, 50, 50, doIaCmd),
    KEY_ROW(KEY_MAX_GAIN, 65, 65, doIaCmd),
    KEY_ROW(KEY_FIX_GAIN, 66, 66, doIaCmd),
    KEY_ROW(KEY_IRIS_SWITCH, 80, 80, doIaCmd),
    KEY_ROW(KEY_IRIS_SPEED, 81, 81, doIaCmd),
    KEY_ROW(KEY_IRIS_POSITION, 82, 82, doIaCmd),
    KEY_ROW(KEY_IRIS_UP, 17, 83, doIaCmd_User),
    KEY_ROW(KEY_IRIS_DOWN, 18, 84, doIaCmd_User),
    KEY_ROW(KEY_WB_MODE, 768, 768, doIaCmd),
    KEY_ROW(KEY_R_GAIN, 770, 770, doIaCmd),
    KEY_ROW(KEY_B_GAIN, 771, 771, doIaCmd),
    KEY_ROW(KEY_DN_MODE, 144, 144, doIaCmd),
    KEY_ROW(KEY_DELAY, 147, 147, doIaCmd),
    KEY_ROW(KEY_IR_SWITCH, 160, 160, doIaCmd),
    KEY_ROW(KEY_IR_MODE, 161, 161, doIaCmd),
    KEY_ROW(KEY_IR_AUTO_STRG_NEAR, 162, 162, doIaCmd),
    KEY_ROW(KEY_IR_MANUAL_STRG_NEAR, 163, 163, doIaCmd),
    KEY_ROW(KEY_IR_AUTO_STRG_MEDIUM, 164, 164, doIaCmd),
    KEY_ROW(KEY_IR_MANUAL_STRG_MEDIUM, 165, 165, doIaCmd),
    KEY_ROW(KEY_IR_AUTO_STRG_FAR, 166, 166, doIaCmd),
    KEY_ROW(KEY_IR_MANUAL_STRG_FAR, 167, 167, doIaCmd),
    KEY_ROW(KEY_2D_NR_SWITCH, 2304, 2304, doIaCmd),
    KEY_ROW(KEY_2D_NR_MODE, 2305, 2305, doIaCmd),
    KEY_ROW(KEY_2D_NR_STRG_A, 2306, 2306, doIaCmd),
    KEY_ROW(KEY_2D_NR_STRG_M, 2307, 2307, doIaCmd),
    KEY_ROW(KEY_3D_NR_SWITCH, 2308, 2308, doIaCmd),
    KEY_ROW(KEY_3D_NR_MODE, 2309, 2309, doIaCmd),
    KEY_ROW(KEY_3D_NR_STRG_A, 2312, 2312, doIaCmd),
    KEY_ROW(KEY_3D_NR_STRG_M, 2313, 2313, doIaCmd),
    KEY_ROW(KEY_WDR_MODE, 2368, 2368, doHwdr),
    KEY_ROW(KEY_WDR_STRG, 2369, 2369, doIaCmd),
    KEY_ROW(KEY_HLC_SWITCH, 112, 112, doIaCmd),
    KEY_ROW(KEY_HLC_STRG, 113, 113, doIaCmd),
    KEY_ROW(KEY_BLC_SWITCH, 128, 128, doIaCmd),
    KEY_ROW(KEY_BLC_MODE, 129, 129, doIaCmd),
    KEY_ROW(KEY_BLC_STRG, 130, 130, doIaCmd),
    KEY_ROW(KEY_ANTI_SHAKE_SWITCH, 2416, 2416, doDIS),
    KEY_ROW(KEY_ANTI_SHAKE_STRG, 2417, 2417, doIaCmd),
    KEY_ROW(KEY_DEFLG_SWITCH, 2400, 2400, doIaCmd),
    KEY_ROW(KEY_DEFLG_STRG, 2401, 2401, doIaCmd),
    KEY_ROW(KEY_IN_OUT_SIDE, 176, 176, doIaCmd),
    KEY_ROW(KEY_MIRROR, 2384, 2384, doMirror),
    KEY_ROW(KEY_BEAWAY, 2385, 2385, doBeaway),
    KEY_ROW(KEY_DTN_THR, 145, 145, doDNThr),
    KEY_ROW(KEY_NTD_THR, 146, 146, doDNThr),
    KEY_ROW(KEY_DTN_H, 149, 149, doDNTime),
    KEY_ROW(KEY_DTN_M, 150, 150, doDNTime),
    KEY_ROW(KEY_NTD_H, 151, 151, doDNTime),
    KEY_ROW(KEY_NTD_M, 152, 152, doDNTime),
    KEY_ROW(KEY_AUTO_FOCUS_MODE, 1536, 1536, doIaCmd),
    KEY_ROW(KEY_AUTO_FOCUS_NEAR_LIMIT, 1537, 1537, doIaCmd),
    KEY_ROW(KEY_AUTO_FOCUS_SENSITIVITY, 1538, 1538, doIaCmd),
    KEY_ROW(KEY_AUTO_FOCUS_ONCE, 1539, 1539, doIaCmd_User),
    KEY_ROW(KEY_LENS_RESET, 1616, 1616, doIaCmd_User),
    KEY_ROW(KEY_ZOOM_OUT, 1570, 1570, doIaCmd_User),
    KEY_ROW(KEY_ZOOM_IN, 1569, 1569, doIaCmd_User),
    KEY_ROW(KEY_FOCUS_NEAR, 1553, 1553, doIaCmd_User),
    KEY_ROW(KEY_FOCUS_FAR, 1554, 1554, doIaCmd_User),
    KEY_ROW(KEY_DIGITAL_ZOOM, 1584, 1584, doIaCmd),
    KEY_ROW(KEY_MZOOM_SPEED, 1571, 1571, doIaCmd),
    SCHEME_ROW(KEY_SCHEME_ENABLE, 8000),
    SCHEME_ROW(KEY_SCHEME_START_HOUR, 8001),
    SCHEME_ROW(KEY_SCHEME_START_MIN, 8002),
    SCHEME_ROW(KEY_SCHEME_END_HOUR, 8003),
    SCHEME_ROW(KEY_SCHEME_END_MIN, 8004),
    KEY_ROW(KEY_MF_POSITION, 1552, 1552, doIaCmd),
    KEY_ROW(KEY_MZ_POSITION, 1568, 1568, doIaCmd),
    KEY_ROW(KEY_CAP_OFF_ADJ_DIRECTION, 2432, 2432, doImageAdjust),
    KEY_ROW(KEY_CAP_OFF_ADJ_STEP, 2433, 2433, doIaCmd),
    KEY_ROW(KEY_CAP_OFF_ADJ_H_MIN, 2434, 2434, doIaCmd),
    KEY_ROW(KEY_CAP_OFF_ADJ_H_MAX, 2435, 2435, doIaCmd),
    KEY_ROW(KEY_CAP_OFF_ADJ_H_CUR, 2436, 2436, doImageAdjust),
    KEY_ROW(KEY_CAP_OFF_ADJ_V_MIN, 2437, 2437, doIaCmd),
    KEY_ROW(KEY_CAP_OFF_ADJ_V_MAX, 2438, 2438, doIaCmd),
    KEY_ROW(KEY_CAP_OFF_ADJ_V_CUR, 2439, 2439, doImageAdjust),
    KEY_ROW(KEY_SENSOR_FPS, 2497, 2464, doIaCmd_User),
    KEY_ROW(KEY_FREEZE, 2512, 2512, doIaCmd),
    KEY_ROW(KEY_GAMMA, 2528, 2528, doIaCmd),
};

#undef KEY_ROW
#undef SCHEME_ROW

// Copies a name up to and including its NUL; the bytes behind it stay as they were.
template <size_t N>
void copyName(char (&p_szTo)[N], const char (&p_szFrom)[N]) {
    memccpy(p_szTo, p_szFrom, '\0', N);
}

// The first of the counted rows with the key, or -1.
int scanMap(const keycmd* p_pMap, u32 p_nRows, u32 p_nKey) {
    for (u32 i = 0; i < p_nRows; ++i)
        if (p_pMap[i].key == p_nKey) return (int)i;
    return -1;
}

}  // namespace

int ISensorController::buildKeyCmdMap() {
    releaseKeyCmdMap();
    // Never fewer rows than the table fills, whatever the count was set to.
    u32 nRows = g_nKeyCmdNum < KEY_CMD_MAP_ROWS ? KEY_CMD_MAP_ROWS : g_nKeyCmdNum;
    keycmd* pMap = static_cast<keycmd*>(calloc(nRows, sizeof(keycmd)));
    if (!SNS_ASSERT(nullptr != pMap, "g_nKeyCmdNum(%u)\n", nRows)) return -1;
    m_pKeyCmdMap = pMap;
    g_pKeyCmdMap = pMap;
    for (u32 i = 0; i < KEY_CMD_MAP_ROWS; ++i) {
        const KeyCmdRow& stRow = kRows[i];
        pMap[i].key = stRow.key;
        pMap[i].ia_cmd = stRow.ia_cmd;
        pMap[i].func = stRow.func;
        strncpy(pMap[i].key_name, stRow.key_name, sizeof(pMap[i].key_name) - 1);
        strncpy(pMap[i].func_name, stRow.func_name, sizeof(pMap[i].func_name) - 1);
    }
    g_nKeyCmdNum = KEY_CMD_MAP_ROWS;
    ops::buildKeyIndex(*this);
    return SNS_SUCCESS;
}

void ControllerOps::buildKeyIndex(Ctrl& c) {
    delete c.m_pKeyIndex;
    c.m_pKeyIndex = new KeyIndex(c.m_pKeyCmdMap, g_nKeyCmdNum, c.m_ppUserKeyVal, c.m_nKeyValSum);
}

void ISensorController::releaseKeyCmdMap() {
    delete m_pKeyIndex;
    m_pKeyIndex = nullptr;
    if (!m_pKeyCmdMap) return;
    if (g_pKeyCmdMap == m_pKeyCmdMap) g_pKeyCmdMap = nullptr;
    free(m_pKeyCmdMap);
    m_pKeyCmdMap = nullptr;
}

int ISensorController::findFromKeyCmdMap(const keycmd* p_pKeyCmdMap, u32 p_nKey,
                                         keycmd& p_stKeyCmd) {
    // Before init there is no table; that reads as a key not found.
    u32 nRows = p_pKeyCmdMap ? g_nKeyCmdNum : 0;
    bool bIndexed = m_pKeyIndex && m_pKeyIndex->coversMap(p_pKeyCmdMap, nRows);
    int nFound = bIndexed ? m_pKeyIndex->mapRow(p_nKey) : -1;
    // A row changed behind the index's back is still found by the scan.
    if (!bIndexed || (nFound >= 0 && p_pKeyCmdMap[nFound].key != p_nKey))
        nFound = scanMap(p_pKeyCmdMap, nRows, p_nKey);
    if (nFound < 0) {
        SNS_PLAIN("cand not find key-cmd while key=%d\n", (int)p_nKey);
        return -1;
    }
    const keycmd& stRow = p_pKeyCmdMap[nFound];
    p_stKeyCmd.key = stRow.key;
    p_stKeyCmd.ia_cmd = stRow.ia_cmd;
    p_stKeyCmd.func = stRow.func;
    copyName(p_stKeyCmd.key_name, stRow.key_name);
    copyName(p_stKeyCmd.func_name, stRow.func_name);
    return nFound;
}
