// The key-command map: its 85 rows, its allocation and the lookup.
#include <gtest/gtest.h>
#include <malloc.h>
#include <string.h>

#include <map>
#include <string>

#include "ParamsFixture.h"

namespace {

// Checks the table that maps each setting key to an ISP command and a handler, against a second
// list written by hand. Rows are compared by position, with their text fields checked to the last
// byte, and handlers are matched through a name-to-pointer table. Other tests cover the size of
// the first and later allocations and the lookup by key. The map and its row count are reachable
// through globals as well as the controller, so a test that changes the count has to put it back.
struct ExpectedRow {
    const char* name;
    u32 key;
    // Usually equal to the key, but not always: 17 maps to 83, 18 to 84 and 2497 to 2464. Rows
    // without a handler have 0.
    u32 cmd;
    const char* handler;  // "" for the rows without one
};

// Written out again from the key list, not copied from the module.
const ExpectedRow kExpected[] = {
    {"KEY_BRIGHTNESS", 34, 34, "doIaCmd"},
    {"KEY_SATURATION", 2337, 2337, "doIaCmd"},
    {"KEY_CONTRAST", 2353, 2353, "doIaCmd"},
    {"KEY_SHARPNESS", 2321, 2321, "doIaCmd"},
    {"KEY_METER_AREA", 96, 96, "doIaCmd"},
    {"KEY_EXPOSE_MODE", 16, 16, "doIaCmd"},
    {"KEY_MAX_SHUTTER", 49, 49, "doIaCmd"},
    {"KEY_FIX_SHUTTER", 50, 50, "doIaCmd"},
    {"KEY_MAX_GAIN", 65, 65, "doIaCmd"},
    {"KEY_FIX_GAIN", 66, 66, "doIaCmd"},
    {"KEY_IRIS_SWITCH", 80, 80, "doIaCmd"},
    {"KEY_IRIS_SPEED", 81, 81, "doIaCmd"},
    {"KEY_IRIS_POSITION", 82, 82, "doIaCmd"},
    {"KEY_IRIS_UP", 17, 83, "doIaCmd_User"},
    {"KEY_IRIS_DOWN", 18, 84, "doIaCmd_User"},
    {"KEY_WB_MODE", 768, 768, "doIaCmd"},
    {"KEY_R_GAIN", 770, 770, "doIaCmd"},
    {"KEY_B_GAIN", 771, 771, "doIaCmd"},
    {"KEY_DN_MODE", 144, 144, "doIaCmd"},
    {"KEY_DELAY", 147, 147, "doIaCmd"},
    {"KEY_IR_SWITCH", 160, 160, "doIaCmd"},
    {"KEY_IR_MODE", 161, 161, "doIaCmd"},
    {"KEY_IR_AUTO_STRG_NEAR", 162, 162, "doIaCmd"},
    {"KEY_IR_MANUAL_STRG_NEAR", 163, 163, "doIaCmd"},
    {"KEY_IR_AUTO_STRG_MEDIUM", 164, 164, "doIaCmd"},
    {"KEY_IR_MANUAL_STRG_MEDIUM", 165, 165, "doIaCmd"},
    {"KEY_IR_AUTO_STRG_FAR", 166, 166, "doIaCmd"},
    {"KEY_IR_MANUAL_STRG_FAR", 167, 167, "doIaCmd"},
    {"KEY_2D_NR_SWITCH", 2304, 2304, "doIaCmd"},
    {"KEY_2D_NR_MODE", 2305, 2305, "doIaCmd"},
    {"KEY_2D_NR_STRG_A", 2306, 2306, "doIaCmd"},
    {"KEY_2D_NR_STRG_M", 2307, 2307, "doIaCmd"},
    {"KEY_3D_NR_SWITCH", 2308, 2308, "doIaCmd"},
    {"KEY_3D_NR_MODE", 2309, 2309, "doIaCmd"},
    {"KEY_3D_NR_STRG_A", 2312, 2312, "doIaCmd"},
    {"KEY_3D_NR_STRG_M", 2313, 2313, "doIaCmd"},
    {"KEY_WDR_MODE", 2368, 2368, "doHwdr"},
    {"KEY_WDR_STRG", 2369, 2369, "doIaCmd"},
    {"KEY_HLC_SWITCH", 112, 112, "doIaCmd"},
    {"KEY_HLC_STRG", 113, 113, "doIaCmd"},
    {"KEY_BLC_SWITCH", 128, 128, "doIaCmd"},
    {"KEY_BLC_MODE", 129, 129, "doIaCmd"},
    {"KEY_BLC_STRG", 130, 130, "doIaCmd"},
    {"KEY_ANTI_SHAKE_SWITCH", 2416, 2416, "doDIS"},
    {"KEY_ANTI_SHAKE_STRG", 2417, 2417, "doIaCmd"},
    {"KEY_DEFLG_SWITCH", 2400, 2400, "doIaCmd"},
    {"KEY_DEFLG_STRG", 2401, 2401, "doIaCmd"},
    {"KEY_IN_OUT_SIDE", 176, 176, "doIaCmd"},
    {"KEY_MIRROR", 2384, 2384, "doMirror"},
    {"KEY_BEAWAY", 2385, 2385, "doBeaway"},
    {"KEY_DTN_THR", 145, 145, "doDNThr"},
    {"KEY_NTD_THR", 146, 146, "doDNThr"},
    {"KEY_DTN_H", 149, 149, "doDNTime"},
    {"KEY_DTN_M", 150, 150, "doDNTime"},
    {"KEY_NTD_H", 151, 151, "doDNTime"},
    {"KEY_NTD_M", 152, 152, "doDNTime"},
    {"KEY_AUTO_FOCUS_MODE", 1536, 1536, "doIaCmd"},
    {"KEY_AUTO_FOCUS_NEAR_LIMIT", 1537, 1537, "doIaCmd"},
    {"KEY_AUTO_FOCUS_SENSITIVITY", 1538, 1538, "doIaCmd"},
    {"KEY_AUTO_FOCUS_ONCE", 1539, 1539, "doIaCmd_User"},
    {"KEY_LENS_RESET", 1616, 1616, "doIaCmd_User"},
    {"KEY_ZOOM_OUT", 1570, 1570, "doIaCmd_User"},
    {"KEY_ZOOM_IN", 1569, 1569, "doIaCmd_User"},
    {"KEY_FOCUS_NEAR", 1553, 1553, "doIaCmd_User"},
    {"KEY_FOCUS_FAR", 1554, 1554, "doIaCmd_User"},
    {"KEY_DIGITAL_ZOOM", 1584, 1584, "doIaCmd"},
    {"KEY_MZOOM_SPEED", 1571, 1571, "doIaCmd"},
    {"KEY_SCHEME_ENABLE", 8000, 0, ""},
    {"KEY_SCHEME_START_HOUR", 8001, 0, ""},
    {"KEY_SCHEME_START_MIN", 8002, 0, ""},
    {"KEY_SCHEME_END_HOUR", 8003, 0, ""},
    {"KEY_SCHEME_END_MIN", 8004, 0, ""},
    {"KEY_MF_POSITION", 1552, 1552, "doIaCmd"},
    {"KEY_MZ_POSITION", 1568, 1568, "doIaCmd"},
    {"KEY_CAP_OFF_ADJ_DIRECTION", 2432, 2432, "doImageAdjust"},
    {"KEY_CAP_OFF_ADJ_STEP", 2433, 2433, "doIaCmd"},
    {"KEY_CAP_OFF_ADJ_H_MIN", 2434, 2434, "doIaCmd"},
    {"KEY_CAP_OFF_ADJ_H_MAX", 2435, 2435, "doIaCmd"},
    {"KEY_CAP_OFF_ADJ_H_CUR", 2436, 2436, "doImageAdjust"},
    {"KEY_CAP_OFF_ADJ_V_MIN", 2437, 2437, "doIaCmd"},
    {"KEY_CAP_OFF_ADJ_V_MAX", 2438, 2438, "doIaCmd"},
    {"KEY_CAP_OFF_ADJ_V_CUR", 2439, 2439, "doImageAdjust"},
    {"KEY_SENSOR_FPS", 2497, 2464, "doIaCmd_User"},
    {"KEY_FREEZE", 2512, 2512, "doIaCmd"},
    {"KEY_GAMMA", 2528, 2528, "doIaCmd"},
};
constexpr size_t kExpectedRows = sizeof(kExpected) / sizeof(kExpected[0]);
// Stops the build when a row is added or lost here, before any loop runs over the wrong number of
// rows.
static_assert(kExpectedRows == 85, "the map has 85 rows");

// Turns a handler's name into its member function pointer, so that the expected rows can stay
// plain text. The empty name gives a null pointer, matching the rows without a handler.
SensorCmdFunc handlerNamed(const std::string& p_strName) {
    static const std::map<std::string, SensorCmdFunc> kHandlers = {
        {"", nullptr},
        {"doIaCmd", &ISensorController::doIaCmd},
        {"doIaCmd_User", &ISensorController::doIaCmd_User},
        {"doMirror", &ISensorController::doMirror},
        {"doBeaway", &ISensorController::doBeaway},
        {"doDIS", &ISensorController::doDIS},
        {"doHwdr", &ISensorController::doHwdr},
        {"doImageAdjust", &ISensorController::doImageAdjust},
        {"doDNTime", &ISensorController::doDNTime},
        {"doDNThr", &ISensorController::doDNThr},
    };
    // at() throws on a name missing from the table, so a misspelt handler fails the test and is
    // not taken for a row without one.
    return kHandlers.at(p_strName);
}

// The text, then zero bytes up to the end of the field.
template <size_t N>
bool holdsText(const char (&p_szField)[N], const std::string& p_strText) {
    // The length test must come first: memcmp reads the text and its NUL, so for the 14 characters
    // of KEY_BRIGHTNESS it needs 15 bytes within the field. A text of N characters or more leaves
    // no room for the NUL and gives false.
    if (p_strText.size() >= N || 0 != memcmp(p_szField, p_strText.c_str(), p_strText.size() + 1))
        return false;
    // Leftover bytes behind the text would pass a string comparison, so the rest of the field is
    // checked byte by byte.
    for (size_t i = p_strText.size(); i < N; ++i)
        if ('\0' != p_szField[i]) return false;
    return true;
}

// Compares raw bytes, so the handler pointer, the text fields and any padding must all be zero.
// kZero is static, which starts its storage zeroed.
bool isZeroRow(const keycmd& p_stRow) {
    static const keycmd kZero{};
    return 0 == memcmp(&p_stRow, &kZero, sizeof(keycmd));
}

using KeyCmdMapTest = ParamsTest;

// Position counts here: the same rows in another order fail. Both the handler pointer and its
// printed name are checked, because the table stores them separately and they could drift apart.
TEST_F(KeyCmdMapTest, EveryRowMatchesTheKeyList) {
    const keycmd* pMap = peer.keyCmdMap();
    ASSERT_NE(pMap, nullptr);
    std::map<std::string, int> mapHandlerRows;
    for (size_t i = 0; i < kExpectedRows; ++i) {
        const ExpectedRow& e = kExpected[i];
        const keycmd& row = pMap[i];
        // A row without a handler is expected to carry the text "NULL", not an empty string; the
        // others carry the qualified name, such as &ISensorController::doIaCmd.
        const std::string strFunc =
            *e.handler ? std::string("&ISensorController::") + e.handler : std::string("NULL");
        EXPECT_EQ(row.key, e.key) << "row " << i << " " << e.name;
        EXPECT_EQ(row.ia_cmd, e.cmd) << "row " << i << " " << e.name;
        EXPECT_TRUE(row.func == handlerNamed(e.handler)) << "row " << i << " " << e.name;
        EXPECT_TRUE(holdsText(row.key_name, e.name))
            << "row " << i << " " << e.name << " key_name \"" << row.key_name << "\"";
        EXPECT_TRUE(holdsText(row.func_name, strFunc))
            << "row " << i << " " << e.name << " func_name \"" << row.func_name << "\"";
        // Counts by the expected list, under "none" for the empty name, for the check after the
        // loop.
        ++mapHandlerRows[*e.handler ? e.handler : "none"];
    }
    // A second check on the handwritten list itself: the counts add up to 85, so a handler
    // mistyped in one row upsets two of them.
    const std::map<std::string, int> kCounts = {
        {"doIaCmd", 58}, {"doIaCmd_User", 9}, {"doDNTime", 4}, {"doImageAdjust", 3}, {"doDNThr", 2},
        {"doMirror", 1}, {"doBeaway", 1},     {"doDIS", 1},    {"doHwdr", 1},        {"none", 5}};
    EXPECT_EQ(mapHandlerRows, kCounts);
}

// The first build reserves 15 spare rows, and a rebuild after release takes just the real ones.
// The row count reads 85 throughout, so it must not be used to tell the size of the first block.
TEST_F(KeyCmdMapTest, FirstBuildTakes100RowsAndLaterBuilds85) {
    keycmd* pFirst = peer.keyCmdMap();
    EXPECT_EQ(g_nKeyCmdNum, 85u);
    EXPECT_EQ(g_pKeyCmdMap, pFirst);
    // malloc_usable_size gives at least the requested size and may give a little more, so the
    // bounds are inequalities. This one stops the test, because the loop below reads up to row 99
    // and would leave a smaller block.
    ASSERT_GE(malloc_usable_size(pFirst), 100 * sizeof(keycmd));
    for (size_t i = 85; i < 100; ++i) EXPECT_TRUE(isZeroRow(pFirst[i])) << "spare row " << i;

    // Releasing must clear the controller's pointer and the global one together, or one of them
    // would still point at freed rows.
    ctrl.releaseKeyCmdMap();
    EXPECT_EQ(peer.keyCmdMap(), nullptr);
    EXPECT_EQ(g_pKeyCmdMap, nullptr);
    EXPECT_EQ(g_nKeyCmdNum, 85u) << "the count stays at the real row count";

    ASSERT_EQ(ctrl.buildKeyCmdMap(), SNS_SUCCESS);
    EXPECT_EQ(g_pKeyCmdMap, peer.keyCmdMap());
    size_t nSecond = malloc_usable_size(peer.keyCmdMap());
    EXPECT_GE(nSecond, 85 * sizeof(keycmd));
    // Fifteen rows of margin are enough to tell an 85-row block from a 100-row one despite the
    // allocator's rounding.
    EXPECT_LT(nSecond, 100 * sizeof(keycmd));
    EXPECT_EQ(g_nKeyCmdNum, 85u);
}

struct LookupCase {
    u32 key;
    // Zero-based row in the map, or -1 when the key has no row; the command and the texts are then
    // not looked at.
    int index;
    u32 cmd;
    const char* handler;
    const char* keyName;
    const char* funcName;
};

std::ostream& operator<<(std::ostream& os, const LookupCase& c) { return os << "key " << c.key; }

class KeyCmdLookupTest : public ParamsTest, public ::testing::WithParamInterface<LookupCase> {};

// A hit returns the row's index, fills the output row and prints nothing. A miss returns -1,
// prints the key and must leave the output row byte for byte as it was.
TEST_P(KeyCmdLookupTest, FindsTheFirstRowOrReportsTheKey) {
    const LookupCase& c = GetParam();
    root->setDebugSign("7\n");
    keycmd stOut;
    // Filled with a visible letter so that bytes the lookup did not write can be told from zeros
    // it copied.
    memset(&stOut, 'x', sizeof(stOut));
    const keycmd stBefore = stOut;

    testing::internal::CaptureStdout();
    int nIndex = ctrl.findFromKeyCmdMap(peer.keyCmdMap(), c.key, stOut);
    std::string strOut = testing::internal::GetCapturedStdout();

    ASSERT_EQ(nIndex, c.index) << c;
    if (c.index < 0) {
        EXPECT_EQ(0, memcmp(&stOut, &stBefore, sizeof(stOut))) << c << ": output row untouched";
        EXPECT_EQ(strOut, "\33[0m\33[0mcand not find key-cmd while key=" + std::to_string(c.key) +
                              "\n\33[0m")
            << c;
        return;
    }
    EXPECT_EQ(strOut, "") << c;
    EXPECT_EQ(stOut.key, c.key) << c;
    EXPECT_EQ(stOut.ia_cmd, c.cmd) << c;
    EXPECT_TRUE(stOut.func == handlerNamed(c.handler)) << c;
    // Up to and including the NUL; the bytes behind it are left as they were.
    EXPECT_STREQ(stOut.key_name, c.keyName) << c;
    // The map's own fields are zero after the text, so a copy of the whole row would put a zero
    // here. The surviving letter shows that just the text and its NUL are copied.
    EXPECT_EQ(stOut.key_name[strlen(c.keyName) + 1], 'x') << c;
    EXPECT_STREQ(stOut.func_name, c.funcName) << c;
    EXPECT_EQ(stOut.func_name[strlen(c.funcName) + 1], 'x') << c;
}

// Covers the first and last rows, a key whose command differs and one without a handler. The
// lookup goes by key, not command: 17 is found at row 13 with command 83, while 83 itself gives
// -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCmdLookupTest,
    ::testing::Values(
        LookupCase{34, 0, 34, "doIaCmd", "KEY_BRIGHTNESS", "&ISensorController::doIaCmd"},
        LookupCase{17, 13, 83, "doIaCmd_User", "KEY_IRIS_UP", "&ISensorController::doIaCmd_User"},
        LookupCase{2497, 82, 2464, "doIaCmd_User", "KEY_SENSOR_FPS",
                   "&ISensorController::doIaCmd_User"},
        LookupCase{8000, 67, 0, "", "KEY_SCHEME_ENABLE", "NULL"},
        LookupCase{2528, 84, 2528, "doIaCmd", "KEY_GAMMA", "&ISensorController::doIaCmd"},
        LookupCase{83, -1, 0, "", "", ""}, LookupCase{148, -1, 0, "", "", ""},
        LookupCase{0, -1, 0, "", "", ""}));

// The global count bounds the search, not the size of the block. Key 96 sits at row 4, so a count
// of 4 covers rows 0 to 3 and misses it, and a count of 0 finds nothing.
TEST_F(KeyCmdMapTest, SearchesOnlyTheCountedRows) {
    keycmd stOut{};
    EXPECT_EQ(ctrl.findFromKeyCmdMap(peer.keyCmdMap(), 96, stOut), 4);
    g_nKeyCmdNum = 4;
    EXPECT_EQ(ctrl.findFromKeyCmdMap(peer.keyCmdMap(), 96, stOut), -1) << "row 4 is past the count";
    g_nKeyCmdNum = 0;
    EXPECT_EQ(ctrl.findFromKeyCmdMap(peer.keyCmdMap(), 34, stOut), -1);
    // The count is a global that outlives this test, so it goes back to the real number of rows.
    g_nKeyCmdNum = 85;
}

// The count is still 85 here, so the lookup must reject the null table itself before it reads a
// row.
TEST_F(KeyCmdMapTest, NoTableFindsNothing) {
    keycmd stOut{};
    EXPECT_EQ(ctrl.findFromKeyCmdMap(nullptr, 34, stOut), -1);
}

}  // namespace
