// The key-command map: for every parameter key, the ISP command that carries
// it and the handler that applies it.
#define SNS_UNIT "ISensorController.cpp"

#include <stddef.h>
#include <stdint.h>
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

// Every row once: X(name, key, command, handler); S(name, key) for the scheme
// keys, which are only stored, never sent to the ISP. A name is written
// after the "KEY_" that every key name starts with.
#define KEY_CMD_ROWS(X, S)                              \
    X(BRIGHTNESS, 34, 34, doIaCmd)                      \
    X(SATURATION, 2337, 2337, doIaCmd)                  \
    X(CONTRAST, 2353, 2353, doIaCmd)                    \
    X(SHARPNESS, 2321, 2321, doIaCmd)                   \
    X(METER_AREA, 96, 96, doIaCmd)                      \
    X(EXPOSE_MODE, 16, 16, doIaCmd)                     \
    X(MAX_SHUTTER, 49, 49, doIaCmd)                     \
    X(FIX_SHUTTER, 50, 50, doIaCmd)                     \
    X(MAX_GAIN, 65, 65, doIaCmd)                        \
    X(FIX_GAIN, 66, 66, doIaCmd)                        \
    X(IRIS_SWITCH, 80, 80, doIaCmd)                     \
    X(IRIS_SPEED, 81, 81, doIaCmd)                      \
    X(IRIS_POSITION, 82, 82, doIaCmd)                   \
    X(IRIS_UP, 17, 83, doIaCmd_User)                    \
    X(IRIS_DOWN, 18, 84, doIaCmd_User)                  \
    X(WB_MODE, 768, 768, doIaCmd)                       \
    X(R_GAIN, 770, 770, doIaCmd)                        \
    X(B_GAIN, 771, 771, doIaCmd)                        \
    X(DN_MODE, 144, 144, doIaCmd)                       \
    X(DELAY, 147, 147, doIaCmd)                         \
    X(IR_SWITCH, 160, 160, doIaCmd)                     \
    X(IR_MODE, 161, 161, doIaCmd)                       \
    X(IR_AUTO_STRG_NEAR, 162, 162, doIaCmd)             \
    X(IR_MANUAL_STRG_NEAR, 163, 163, doIaCmd)           \
    X(IR_AUTO_STRG_MEDIUM, 164, 164, doIaCmd)           \
    X(IR_MANUAL_STRG_MEDIUM, 165, 165, doIaCmd)         \
    X(IR_AUTO_STRG_FAR, 166, 166, doIaCmd)              \
    X(IR_MANUAL_STRG_FAR, 167, 167, doIaCmd)            \
    X(2D_NR_SWITCH, 2304, 2304, doIaCmd)                \
    X(2D_NR_MODE, 2305, 2305, doIaCmd)                  \
    X(2D_NR_STRG_A, 2306, 2306, doIaCmd)                \
    X(2D_NR_STRG_M, 2307, 2307, doIaCmd)                \
    X(3D_NR_SWITCH, 2308, 2308, doIaCmd)                \
    X(3D_NR_MODE, 2309, 2309, doIaCmd)                  \
    X(3D_NR_STRG_A, 2312, 2312, doIaCmd)                \
    X(3D_NR_STRG_M, 2313, 2313, doIaCmd)                \
    X(WDR_MODE, 2368, 2368, doHwdr)                     \
    X(WDR_STRG, 2369, 2369, doIaCmd)                    \
    X(HLC_SWITCH, 112, 112, doIaCmd)                    \
    X(HLC_STRG, 113, 113, doIaCmd)                      \
    X(BLC_SWITCH, 128, 128, doIaCmd)                    \
    X(BLC_MODE, 129, 129, doIaCmd)                      \
    X(BLC_STRG, 130, 130, doIaCmd)                      \
    X(ANTI_SHAKE_SWITCH, 2416, 2416, doDIS)             \
    X(ANTI_SHAKE_STRG, 2417, 2417, doIaCmd)             \
    X(DEFLG_SWITCH, 2400, 2400, doIaCmd)                \
    X(DEFLG_STRG, 2401, 2401, doIaCmd)                  \
    X(IN_OUT_SIDE, 176, 176, doIaCmd)                   \
    X(MIRROR, 2384, 2384, doMirror)                     \
    X(BEAWAY, 2385, 2385, doBeaway)                     \
    X(DTN_THR, 145, 145, doDNThr)                       \
    X(NTD_THR, 146, 146, doDNThr)                       \
    X(DTN_H, 149, 149, doDNTime)                        \
    X(DTN_M, 150, 150, doDNTime)                        \
    X(NTD_H, 151, 151, doDNTime)                        \
    X(NTD_M, 152, 152, doDNTime)                        \
    X(AUTO_FOCUS_MODE, 1536, 1536, doIaCmd)             \
    X(AUTO_FOCUS_NEAR_LIMIT, 1537, 1537, doIaCmd)       \
    X(AUTO_FOCUS_SENSITIVITY, 1538, 1538, doIaCmd)      \
    X(AUTO_FOCUS_ONCE, 1539, 1539, doIaCmd_User)        \
    X(LENS_RESET, 1616, 1616, doIaCmd_User)             \
    X(ZOOM_OUT, 1570, 1570, doIaCmd_User)               \
    X(ZOOM_IN, 1569, 1569, doIaCmd_User)                \
    X(FOCUS_NEAR, 1553, 1553, doIaCmd_User)             \
    X(FOCUS_FAR, 1554, 1554, doIaCmd_User)              \
    X(DIGITAL_ZOOM, 1584, 1584, doIaCmd)                \
    X(MZOOM_SPEED, 1571, 1571, doIaCmd)                 \
    S(SCHEME_ENABLE, 8000)                              \
    S(SCHEME_START_HOUR, 8001)                          \
    S(SCHEME_START_MIN, 8002)                           \
    S(SCHEME_END_HOUR, 8003)                            \
    S(SCHEME_END_MIN, 8004)                             \
    X(MF_POSITION, 1552, 1552, doIaCmd)                 \
    X(MZ_POSITION, 1568, 1568, doIaCmd)                 \
    X(CAP_OFF_ADJ_DIRECTION, 2432, 2432, doImageAdjust) \
    X(CAP_OFF_ADJ_STEP, 2433, 2433, doIaCmd)            \
    X(CAP_OFF_ADJ_H_MIN, 2434, 2434, doIaCmd)           \
    X(CAP_OFF_ADJ_H_MAX, 2435, 2435, doIaCmd)           \
    X(CAP_OFF_ADJ_H_CUR, 2436, 2436, doImageAdjust)     \
    X(CAP_OFF_ADJ_V_MIN, 2437, 2437, doIaCmd)           \
    X(CAP_OFF_ADJ_V_MAX, 2438, 2438, doIaCmd)           \
    X(CAP_OFF_ADJ_V_CUR, 2439, 2439, doImageAdjust)     \
    X(SENSOR_FPS, 2497, 2464, doIaCmd_User)             \
    X(FREEZE, 2512, 2512, doIaCmd)                      \
    X(GAMMA, 2528, 2528, doIaCmd)

// The handlers; the map names each as a member of ISensorController.
#define KEY_CMD_HANDLERS(H) \
    H(doIaCmd)              \
    H(doIaCmd_User)         \
    H(doMirror) H(doBeaway) H(doDIS) H(doHwdr) H(doImageAdjust) H(doDNTime) H(doDNThr)

enum Handler : uint8_t {
#define HANDLER_ENUM(handler) handler_##handler,
    KEY_CMD_HANDLERS(HANDLER_ENUM)
#undef HANDLER_ENUM
        handler_none,
};

// The map's names are a prefix and the text at an offset into a block of
// names: the tables need no relocation per row and hold no prefix per row.
const char kKeyPrefix[] = "KEY_";
const char kHandlerPrefix[] = "&ISensorController::";

#define NAME_FIELD(name) char f_##name[sizeof(#name)];
#define NAME_TEXT(name) #name,
// A row's name comes first, then its key (and command and handler).
#define ROW_NAME_FIELD(name, ...) NAME_FIELD(name)
#define ROW_NAME_TEXT(name, ...) NAME_TEXT(name)

struct HandlerNames {
    KEY_CMD_HANDLERS(NAME_FIELD)
    char f_none[sizeof("NULL")];
};

const HandlerNames kHandlerNames = {KEY_CMD_HANDLERS(NAME_TEXT) "NULL"};

// The map shows a row without handler as "NULL", with no prefix.
struct HandlerRow {
    SensorCmdFunc func;
    uint8_t name;
};

const HandlerRow kHandlers[] = {
#define HANDLER_ROW(handler) {&ISensorController::handler, offsetof(HandlerNames, f_##handler)},
    KEY_CMD_HANDLERS(HANDLER_ROW)
#undef HANDLER_ROW
        {nullptr, offsetof(HandlerNames, f_none)},
};

struct KeyNames {
    KEY_CMD_ROWS(ROW_NAME_FIELD, ROW_NAME_FIELD)
};

const KeyNames kKeyNames = {KEY_CMD_ROWS(ROW_NAME_TEXT, ROW_NAME_TEXT)};

#undef ROW_NAME_FIELD
#undef ROW_NAME_TEXT
#undef NAME_FIELD
#undef NAME_TEXT

static_assert(sizeof(HandlerNames) <= UINT8_MAX, "every handler name offset fits its field");

// A row's command is its key's own number or one of these few, and a scheme
// row has none: so a row holds which, and takes four bytes.
constexpr uint16_t kOtherCmds[] = {83, 84, 2464};

// These two run only while kRows is built: a row they cannot take reaches
// abort(), which no constant may call, and so stops the build.
// 0 for a command that is the key's own, else its place in kOtherCmds plus one.
constexpr uint32_t cmdForm(uint32_t p_nKey, uint32_t p_nCmd) {
    if (p_nCmd == p_nKey) return 0;
    for (uint32_t i = 0; i < sizeof(kOtherCmds) / sizeof(kOtherCmds[0]); ++i)
        if (kOtherCmds[i] == p_nCmd) return i + 1;
    abort();
}

constexpr uint32_t fitsKey(uint32_t p_nKey) {
    if (p_nKey >= (1u << 14)) abort();
    return p_nKey;
}

static_assert(sizeof(KeyNames) < (1u << 11), "every name offset fits its field");
static_assert(handler_none < (1u << 4), "every handler fits its field");

struct KeyCmdRow {
    uint32_t key : 14;
    uint32_t name : 11;
    uint32_t handler : 4;
    uint32_t cmd : 2;  // cmdForm
};

constexpr KeyCmdRow kRows[] = {
#define KEY_ROW(name, key, cmd, handler) \
    {fitsKey(key), offsetof(KeyNames, f_##name), handler_##handler, cmdForm(key, cmd)},
#define SCHEME_ROW(name, key) {fitsKey(key), offsetof(KeyNames, f_##name), handler_none, 0},
    KEY_CMD_ROWS(KEY_ROW, SCHEME_ROW)
#undef KEY_ROW
#undef SCHEME_ROW
};

// Sized by its rows, not by the count: a row missing from the list would
// otherwise compile as a zeroed row, key 0 named after the first.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == KEY_CMD_MAP_ROWS,
              "the key-command map has exactly KEY_CMD_MAP_ROWS (85) rows: restore the missing "
              "row or remove the extra one");

#undef KEY_CMD_ROWS
#undef KEY_CMD_HANDLERS

// The prefix and the name into a zeroed field, as strncpy of the two joined
// would write them: cut short of the field's last byte, which stays zero.
// Copied byte by byte, here and below, so that the library imports neither
// strncpy nor memccpy for these few short names.
template <size_t N>
void writeName(char (&p_szField)[N], const char* p_szPrefix, size_t p_nPrefix,
               const char* p_szName) {
    memcpy(p_szField, p_szPrefix, p_nPrefix);
    for (size_t i = p_nPrefix; i < N - 1 && *p_szName; ++i) p_szField[i] = *p_szName++;
}

// Copies a name up to and including its NUL; the bytes behind it stay as they were.
template <size_t N>
void copyName(char (&p_szTo)[N], const char (&p_szFrom)[N]) {
    for (size_t i = 0; i < N; ++i)
        if ('\0' == (p_szTo[i] = p_szFrom[i])) break;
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
        const HandlerRow& stHandler = kHandlers[stRow.handler];
        pMap[i].key = stRow.key;
        pMap[i].ia_cmd = handler_none == stRow.handler ? 0
                         : 0 == stRow.cmd              ? stRow.key
                                                       : kOtherCmds[stRow.cmd - 1];
        pMap[i].func = stHandler.func;
        writeName(pMap[i].key_name, kKeyPrefix, sizeof(kKeyPrefix) - 1,
                  reinterpret_cast<const char*>(&kKeyNames) + stRow.name);
        writeName(pMap[i].func_name, kHandlerPrefix,
                  stHandler.func ? sizeof(kHandlerPrefix) - 1 : 0,
                  reinterpret_cast<const char*>(&kHandlerNames) + stHandler.name);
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

int keyCmdRow(const KeyIndex* p_pIndex, const keycmd* p_pKeyCmdMap, u32 p_nKey) {
    // Before init there is no table; that reads as a key not found.
    u32 nRows = p_pKeyCmdMap ? g_nKeyCmdNum : 0;
    bool bIndexed = p_pIndex && p_pIndex->coversMap(p_pKeyCmdMap, nRows);
    int nFound = bIndexed ? p_pIndex->mapRow(p_nKey) : scanMap(p_pKeyCmdMap, nRows, p_nKey);
    if (nFound < 0) SNS_PLAIN("cand not find key-cmd while key=%d\n", (int)p_nKey);
    return nFound;
}

int ISensorController::findFromKeyCmdMap(const keycmd* p_pKeyCmdMap, u32 p_nKey,
                                         keycmd& p_stKeyCmd) {
    const int nFound = keyCmdRow(m_pKeyIndex, p_pKeyCmdMap, p_nKey);
    if (nFound < 0) return -1;
    const keycmd& stRow = p_pKeyCmdMap[nFound];
    p_stKeyCmd.key = stRow.key;
    p_stKeyCmd.ia_cmd = stRow.ia_cmd;
    p_stKeyCmd.func = stRow.func;
    copyName(p_stKeyCmd.key_name, stRow.key_name);
    copyName(p_stKeyCmd.func_name, stRow.func_name);
    return nFound;
}
