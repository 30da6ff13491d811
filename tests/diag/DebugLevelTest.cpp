/*
 * Checks how updateDebugLevel turns the debug sign file into the globals g_nDebugLevel and
 * g_bEnAssert. Each test puts the file, or something else, in place, presets both globals, calls
 * the function once and compares. Three outcomes are told apart: values read from the lines, the
 * defaults 1 and false when nothing is there, and untouched globals when what is there cannot be
 * opened as a file.
 */
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "SensorTest.h"
#include "sensor.h"

namespace {

struct SignCase {
    const char* szContent;
    int nLevel;
    bool bEnAssert;
};

// PrintToString quotes the text and escapes its newlines, so a failed row stays on one line and an
// empty file still shows.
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
    root->setDebugSign(row.szContent);
    presetOthers();
    updateDebugLevel();
    EXPECT_EQ(row.nLevel, g_nDebugLevel) << row;
    EXPECT_EQ(row.bEnAssert, g_bEnAssert) << row;
}

// A number is read up to the first character that does not fit: 5abc gives 5, abc gives 0. An
// empty first line is different and keeps the default 1. A nonzero second line turns the switch
// on, as -2x does, and a third line changes nothing. 99999999999 exceeds a 32-bit int and is held
// at INT_MAX.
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

TEST_F(DebugLevelTest, FileThatCannotBeOpenedLeavesSettings) {
    // Read as a file, this text would give 7 and false, so both presets would change.
    root->setDebugSign("7\n0\n");
    host_sim::failOpen("Debug.sign");
    presetOthers();
    updateDebugLevel();
    EXPECT_EQ(42, g_nDebugLevel);
    EXPECT_TRUE(g_bEnAssert);
}

struct PlantCase {
    const char* szName;
    // What stands at the sign file's name (or its folder's).
    std::function<void(const std::string& p_strSign)> fnPlant;
    bool bDefaults;
};

std::ostream& operator<<(std::ostream& p_os, const PlantCase& p_row) {
    return p_os << p_row.szName;
}

class PlantedSignTest : public DebugLevelTest, public ::testing::WithParamInterface<PlantCase> {};

// Only a name that holds nothing (here: a path through a file) reads as a
// missing file; whatever stands at the name is a file that cannot be opened,
// and is never blocked on.
TEST_P(PlantedSignTest, OnlyNothingAtTheNameGivesDefaults) {
    const PlantCase& row = GetParam();
    root->setDebugSign("7\n0\n");
    const std::string strSign = root->path("/mnt/mtd/sign/Debug.sign");
    // Leaves the folder in place but empty, which the rmdir of the first row needs.
    ASSERT_EQ(0, unlink(strSign.c_str()));
    row.fnPlant(strSign);
    presetOthers();
    updateDebugLevel();
    EXPECT_EQ(row.bDefaults ? 1 : 42, g_nDebugLevel) << row;
    EXPECT_EQ(!row.bDefaults, g_bEnAssert) << row;
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedSignTest,
    ::testing::Values(PlantCase{"a_file_in_place_of_the_folder",
                                [](const std::string& p_strSign) {
                                    const std::string strFolder =
                                        p_strSign.substr(0, p_strSign.rfind('/'));
                                    // With a plain file as the folder, opening the sign path fails
                                    // with ENOTDIR, not ENOENT; both must count as missing.
                                    ASSERT_EQ(0, rmdir(strFolder.c_str()));
                                    ASSERT_EQ(0, close(creat(strFolder.c_str(), 0644)));
                                },
                                true},
                      PlantCase{"a_folder",
                                [](const std::string& p_strSign) {
                                    // A read-only open of a folder succeeds on Linux, so a
                                    // successful open alone does not prove a readable file.
                                    ASSERT_EQ(0, mkdir(p_strSign.c_str(), 0755));
                                },
                                false},
                      PlantCase{"a_FIFO",
                                [](const std::string& p_strSign) {
                                    // A plain blocking open for reading would wait here for a
                                    // writer that never comes.
                                    ASSERT_EQ(0, mkfifo(p_strSign.c_str(), 0644));
                                },
                                false}),
    [](const ::testing::TestParamInfo<PlantCase>& p_info) {
        // gtest takes only letters, digits and underscores in these names, and each must be
        // unique.
        return std::string(p_info.param.szName);
    });

}  // namespace
