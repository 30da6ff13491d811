/*
 * Checks how updateDebugLevel turns the sign file into the globals g_nDebugLevel and g_bEnAssert.
 * The number leading the first line becomes the level, and a nonzero number leading the second
 * turns the abort switch on. Tests that compare these values preset both globals first, so a
 * stored default can be told from a value left alone.
 */
#include <limits.h>

#include "SensorTest.h"
#include "sensor.h"

namespace {

struct SignCase {
    const char* szContent;
    int nLevel;
    bool bEnAssert;
};

std::ostream& operator<<(std::ostream& p_os, const SignCase& p_row) {
    return p_os << "sign file " << ::testing::PrintToString(std::string(p_row.szContent));
}

class DebugLevelTest : public SensorTest {
  protected:
    // Settings no sign file produces, so every row shows what it stored.
    void presetOthers() {
        g_nDebugLevel = 42;
        g_bEnAssert = true;
    }
};

class SignFileTest : public DebugLevelTest, public ::testing::WithParamInterface<SignCase> {};

TEST_P(SignFileTest, LinesGiveLevelAndAbortSwitch) {
    const SignCase& row = GetParam();
    // The file has to be written before updateDebugLevel runs, as that call is what reads it.
    root->setDebugSign(row.szContent);
    presetOthers();
    updateDebugLevel();
    EXPECT_EQ(row.nLevel, g_nDebugLevel) << row;
    EXPECT_EQ(row.bEnAssert, g_bEnAssert) << row;
}

// Text after a number is ignored and text without one counts as 0, but an empty first line keeps
// level 1. In "  8\n -2x\n" the blanks are skipped, giving level 8, and -2 is nonzero, so the
// switch is on. Numbers beyond int stop at INT_MAX or INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Lines, SignFileTest,
    ::testing::Values(SignCase{"7\n1\n", 7, true}, SignCase{"5abc\n", 5, false},
                      SignCase{"-1\n1\n", -1, true}, SignCase{"abc\nxyz\n", 0, false},
                      SignCase{"", 1, false}, SignCase{"\n1\n", 1, true},
                      SignCase{"\n\n", 1, false}, SignCase{"4", 4, false},
                      SignCase{"4\n", 4, false}, SignCase{"  8\n -2x\n", 8, true},
                      SignCase{"3\n0\n9\n", 3, false}, SignCase{"6\r\n1\r\n", 6, true},
                      SignCase{"99999999999\n", INT_MAX, false},
                      SignCase{"-99999999999\n", INT_MIN, false}));

TEST_F(DebugLevelTest, MissingFileGivesDefaults) {
    presetOthers();
    updateDebugLevel();
    EXPECT_EQ(1, g_nDebugLevel);
    EXPECT_FALSE(g_bEnAssert);
}

// Unlike a missing file, which resets both settings, a file that exists but fails to open must
// change neither.
TEST_F(DebugLevelTest, FileThatCannotBeOpenedLeavesSettings) {
    root->setDebugSign("7\n0\n");
    host_sim::failOpen("Debug.sign");
    presetOthers();
    updateDebugLevel();
    EXPECT_EQ(42, g_nDebugLevel);
    EXPECT_TRUE(g_bEnAssert);
}

TEST_F(DebugLevelTest, MissingFileOpensNothing) {
    // Compared as before and after, so files opened during set-up do not count.
    const uint64_t nOpens = host_sim::openCount();
    updateDebugLevel();
    EXPECT_EQ(nOpens, host_sim::openCount());
}

}  // namespace
