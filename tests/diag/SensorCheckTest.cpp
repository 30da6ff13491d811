// Checks what a failed check prints, logs and returns, and when it ends the process. SNS_UNIT sets
// the file name that the reports carry, and keyValCheck stands in as the function that fails. The
// tests write a level and an abort switch to the sign file, run the check with the console
// captured, and compare the output and the error log with texts built from kCheckLine. Aborting
// cases run in a child process and leave their console output in a file for the parent.
#define SNS_UNIT "SensorFile.cpp"
#include "diag/SensorReport.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "ReportTest.h"
#include "SensorTypes.h"

// Named and typed like a module function, so the abort message shows the
// signature as such a function prints it. The check sits on kCheckLine.
static const int kCheckLine = __LINE__ + 2;
static int keyValCheck(char* p_szFileName, KeyVal* p_pKeyVal, u32 p_nKeyValSum) {
    if (!SNS_CHECK(p_pKeyVal, "p_pKeyVal != NULL", "file_name(%s)", p_szFileName)) return -1;
    // The count tells a passed check from the -1 of a failed one. Adding a line between kCheckLine
    // and the check above would make the expected line number wrong.
    return static_cast<int>(p_nKeyValSum);
}

namespace {

// An array rather than a literal, because keyValCheck takes a non-const char pointer.
char g_szName[] = "sensor1.cfg";

// Has to stay ahead of kAssertion, which is built from it: globals of one file are initialised in
// the order they are written.
const std::string kHeaderText =
    "file:SensorFile.cpp fun:keyValCheck line:" + std::to_string(kCheckLine) + "\n";
const std::string kAssertion = "\33[0m\33[31m[sensor assert] " + kHeaderText +
                               "p_pKeyVal != NULL   ~~~Assertion failed.\n\33[0m";
const std::string kDetail = "\33[0m\33[31mfile_name(sensor1.cfg)\33[0m";

class SensorCheckTest : public ReportTest {
  protected:
    // The log holds the header, the assertion and the detail as separate tagged entries without
    // the console's colour codes.
    std::string expectedLog(const std::string& p_strDetail) const {
        return logLine("[sensor assert]", kHeaderText) +
               logLine("[sensor assert]", "p_pKeyVal != NULL   ~~~Assertion failed.\n") +
               logLine("[sensor assert]", p_strDetail);
    }
    // In a death test's child: the console goes to a file the test reads after.
    void consoleToFile() const {
        // Leaving with _exit prints no assertion message, so a failed redirect makes the death
        // test fail instead of passing unnoticed.
        if (!freopen(root->path("/console.txt").c_str(), "w", stdout)) _exit(3);
    }
};

TEST_F(SensorCheckTest, FailedCheckPrintsAndLogsBothReportsAndGoesOn) {
    int nRet = 0;
    EXPECT_EQ(kAssertion + kDetail, console([&] { nRet = keyValCheck(g_szName, nullptr, 4); }));
    EXPECT_EQ(-1, nRet);
    EXPECT_EQ(expectedLog("file_name(sensor1.cfg)"), log());
}

TEST_F(SensorCheckTest, EmptyDetailPrintsColoursAndLogsEmptyText) {
    bool bOk = true;
    const std::string strOut = console([&] {
        // Written out by hand, since the place taken inside this lambda would not name
        // keyValCheck.
        const SnsSite stSite = {"SensorFile.cpp", "keyValCheck", kCheckLine,
                                "int keyValCheck(char*, KeyVal*, u32)"};
        bOk = SNS_CHECK_AT(stSite, false, "p_pKeyVal != NULL", "");
    });
    EXPECT_FALSE(bOk);
    EXPECT_EQ(kAssertion + "\33[0m\33[31m\33[0m", strOut);
    EXPECT_EQ(expectedLog(""), log());
}

TEST_F(SensorCheckTest, PassingCheckDoesNothing) {
    root->setDebugSign("7\n1\n");
    KeyVal stKeyVal = {1, 2};
    const uint64_t nOpens = host_sim::openCount();
    int nRet = 0;
    EXPECT_EQ("", console([&] { nRet = keyValCheck(g_szName, &stKeyVal, 4); }));
    EXPECT_EQ(4, nRet);
    EXPECT_EQ(nOpens, host_sim::openCount());
    // The level is still 1 although the sign file says 7, so a check that passes does not even
    // load the settings.
    EXPECT_EQ(1, g_nDebugLevel);
}

TEST_F(SensorCheckTest, NegativeLevelWithoutAbortIsSilent) {
    root->setDebugSign("-1\n0\n");
    int nRet = 0;
    EXPECT_EQ("", console([&] { nRet = keyValCheck(g_szName, nullptr, 4); }));
    EXPECT_EQ(-1, nRet);
    EXPECT_FALSE(root->exists(kLog));
}

// Of the 600 characters the log keeps 499. Finding 499 but not 500 of them pins the cut exactly.
TEST_F(SensorCheckTest, LongDetailIsCutInTheLogOnly) {
    const std::string strDetail(600, 'd');
    const std::string strOut = console([&] {
        const SnsSite stSite = {"SensorFile.cpp", "keyValCheck", 1, "void keyValCheck()"};
        SNS_CHECK_AT(stSite, false, "x", "%s", strDetail.c_str());
    });
    EXPECT_NE(std::string::npos, strOut.find("\33[0m\33[31m" + strDetail + "\33[0m"));
    const std::string strLog = log();
    EXPECT_NE(std::string::npos, strLog.find(logLine("[sensor assert]", strDetail.substr(0, 499))))
        << strLog;
    EXPECT_EQ(std::string::npos, strLog.find(strDetail.substr(0, 500)));
}

// gtest runs suites named *DeathTest first, before any thread exists.
using SensorCheckDeathTest = SensorCheckTest;

TEST_F(SensorCheckDeathTest, AbortSwitchEndsTheProcessAfterBothReports) {
    root->setDebugSign("7\n1\n");
    // EXPECT_DEATH takes a regular expression, so the parentheses and stars of the signature are
    // escaped.
    const std::string strAbort = "SensorFile.cpp:" + std::to_string(kCheckLine) +
                                 ": int keyValCheck\\(char\\*, KeyVal\\*, u32\\): "
                                 "Assertion `bRet' failed";
    EXPECT_DEATH(
        {
            consoleToFile();
            keyValCheck(g_szName, nullptr, 4);
        },
        strAbort);
    // The child's memory is gone, but the files it wrote under the test root can still be read
    // here.
    EXPECT_EQ(kAssertion + kDetail, root->read("/console.txt"));
    EXPECT_EQ(expectedLog("file_name(sensor1.cfg)"), log());
}

// The level silences both reports, yet the abort switch works independently of it.
TEST_F(SensorCheckDeathTest, AbortSwitchAtNegativeLevelAbortsSilently) {
    root->setDebugSign("-1\n1\n");
    EXPECT_DEATH(
        {
            consoleToFile();
            keyValCheck(g_szName, nullptr, 4);
        },
        "Assertion `bRet' failed");
    EXPECT_EQ("", root->read("/console.txt"));
    EXPECT_FALSE(root->exists(kLog));
}

}  // namespace
