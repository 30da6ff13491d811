// Checks which reports reach the console and the error log at a given debug level, down to the
// exact bytes. The tests write the level to the sign file, make a report with stdout captured,
// then compare the output, the log and the globals that the report refreshed. The parameterised
// suite calls sns_report and sns_plain directly, while the others mostly go through the macros,
// which take their file name from SNS_UNIT. Counting opens shows what one report costs.
#define SNS_UNIT "sensor.cpp"
#include "diag/SensorReport.h"

#include <string>

#include "ReportTest.h"

namespace {

// The two levels are neighbours on either side of the kind's threshold: a warning is silent at 3
// and prints from 4.
struct KindCase {
    const char* szName;
    bool bPlain;
    SnsReportKind eKind;
    int nColor;
    int nLastSilentLevel;
    int nFirstLevel;
    const char* szConsole;
    const char* szLogTag;  // nullptr: not logged
};

std::ostream& operator<<(std::ostream& p_os, const KindCase& p_row) {
    return p_os << p_row.szName << " colour " << p_row.nColor;
}

class ReportKindTest : public ReportTest, public ::testing::WithParamInterface<KindCase> {
  protected:
    // Plain rows never use eKind; their SNS_KIND_DBG only fills the field.
    void emit() const {
        const KindCase& row = GetParam();
        if (row.bPlain)
            sns_plain(row.nColor, "value %d of %s", 7, "x");
        else
            sns_report(SnsSite{"SensorFile.cpp", "keyValToFile", 321, ""}, row.eKind, row.nColor,
                       "value %d of %s", 7, "x");
    }
};

TEST_P(ReportKindTest, PrintsAboveItsThresholdWithExactBytes) {
    const KindCase& row = GetParam();
    // For the assert row these are -6 and -1, so only a negative level silences it.
    for (int nLevel : {row.nLastSilentLevel - 5, row.nLastSilentLevel}) {
        setLevel(nLevel);
        EXPECT_EQ("", console([&] { emit(); })) << row << " level " << nLevel;
        EXPECT_FALSE(root->exists(kLog)) << row << " level " << nLevel;
    }
    // 99 shows that the threshold has no upper end.
    for (int nLevel : {row.nFirstLevel, 99}) {
        setLevel(nLevel);
        EXPECT_EQ(row.szConsole, console([&] { emit(); })) << row << " level " << nLevel;
        // The log gets the header and the message as two entries, each with its own tag and
        // without colour codes, whereas the console shows the tag once. logLine adds the newline
        // that the message lacks.
        const std::string strLog =
            row.szLogTag
                ? logLine(row.szLogTag, "file:SensorFile.cpp fun:keyValToFile line:321\n") +
                      logLine(row.szLogTag, "value 7 of x")
                : "";
        EXPECT_EQ(strLog, log()) << row << " level " << nLevel;
        // Without this the second level would find the entries of both reports.
        root->remove(kLog);
    }
}

// Works by joining adjacent literals, so the tag must be a string literal too.
#define HEADER(tag) tag " file:SensorFile.cpp fun:keyValToFile line:321\n"

// Output starts with a reset, then the colour, and ends with a reset; colour 0 therefore shows the
// reset twice at the start. Names may repeat here because gtest numbers the rows when no name
// function is given.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReportKindTest,
    ::testing::Values(
        KindCase{"assert", false, SNS_KIND_ASSERT, 31, -1, 0,
                 "\33[0m\33[31m" HEADER("[sensor assert]") "value 7 of x\33[0m", "[sensor assert]"},
        KindCase{"warn", false, SNS_KIND_WARN, 0, 3, 4,
                 "\33[0m\33[0m" HEADER("[sensor warn]") "value 7 of x\33[0m", "[sensor warn]"},
        KindCase{"err", false, SNS_KIND_ERR, 0, 5, 6,
                 "\33[0m\33[0m" HEADER("[sensor err]") "value 7 of x\33[0m", nullptr},
        KindCase{"dbg", false, SNS_KIND_DBG, 0, 5, 6,
                 "\33[0m\33[0m" HEADER("[sensor dbg]") "value 7 of x\33[0m", nullptr},
        KindCase{"dbg", false, SNS_KIND_DBG, 37, 5, 6,
                 "\33[0m\33[37m" HEADER("[sensor dbg]") "value 7 of x\33[0m", nullptr},
        KindCase{"info", false, SNS_KIND_INFO, 0, 6, 7,
                 "\33[0m\33[0m" HEADER("[sensor info]") "value 7 of x\33[0m", nullptr},
        KindCase{"info", false, SNS_KIND_INFO, 35, 6, 7,
                 "\33[0m\33[35m" HEADER("[sensor info]") "value 7 of x\33[0m", nullptr},
        KindCase{"plain", true, SNS_KIND_DBG, 0, 5, 6, "\33[0m\33[0mvalue 7 of x\33[0m", nullptr},
        KindCase{"plain", true, SNS_KIND_DBG, 31, 5, 6, "\33[0m\33[31mvalue 7 of x\33[0m", nullptr},
        KindCase{"plain", true, SNS_KIND_DBG, 32, 5, 6, "\33[0m\33[32mvalue 7 of x\33[0m",
                 nullptr}));

#undef HEADER

int warnHere() {
    // The macro must stay on the very next line, or the returned number no longer matches the
    // reported one.
    const int nLine = __LINE__ + 1;
    SNS_WARN("count %u\n", 3u);
    return nLine;
}

TEST_F(ReportTest, MacrosNameUnitFunctionAndLine) {
    setLevel(4);
    int nLine = 0;
    const std::string strOut = console([&] { nLine = warnHere(); });
    EXPECT_EQ("\33[0m\33[0m[sensor warn] file:sensor.cpp fun:warnHere line:" +
                  std::to_string(nLine) + "\ncount 3\n\33[0m",
              strOut);
}

int dbgInPlaceHere() {
    const int nLine = __LINE__ + 1;
    SNS_DBG_INPLACE("count %u\n", 3u);
    return nLine;
}

// The forms of the per-pair path print what their call forms print, read the
// sign file once per report and, when silent, leave their arguments alone.
TEST_F(ReportTest, InPlaceReportsPrintAsTheCallFormsAndReadTheSignFileOnce) {
    setLevel(6);
    int nLine = 0;
    // Taken after setLevel, so that writing the sign file cannot enter the difference.
    uint64_t nOpens = host_sim::openCount();
    const std::string strOut = console([&] { nLine = dbgInPlaceHere(); });
    EXPECT_EQ("\33[0m\33[0m[sensor dbg] file:sensor.cpp fun:dbgInPlaceHere line:" +
                  std::to_string(nLine) + "\ncount 3\n\33[0m",
              strOut);
    EXPECT_EQ(nOpens + 1, host_sim::openCount());
    nOpens = host_sim::openCount();
    EXPECT_EQ("\33[0m\33[31mred 3\33[0m",
              console([] { SNS_PLAIN_C_INPLACE(SNS_COLOR_RED, "red %d", 3); }));
    EXPECT_EQ(nOpens + 1, host_sim::openCount());

    // One below the threshold of 6 for both forms.
    setLevel(5);
    int nEvaluated = 0;
    nOpens = host_sim::openCount();
    EXPECT_EQ("", console([&] {
                  SNS_DBG_INPLACE("%d", ++nEvaluated);
                  SNS_PLAIN_C_INPLACE(SNS_COLOR_RED, "%d", ++nEvaluated);
              }));
    // Each increment would run if its arguments were evaluated before the level test.
    EXPECT_EQ(0, nEvaluated);
    // Two opens for two silent reports: the level must be read before a report can be dropped.
    EXPECT_EQ(nOpens + 2, host_sim::openCount());
}

// No restart or explicit update is needed between the edits. At 6 the info report, which needs 7,
// goes silent while the debug one still prints; with the file gone, the default level 1 silences
// that too.
TEST_F(ReportTest, SignFileEditTakesEffectAtTheNextReport) {
    setLevel(7);
    EXPECT_NE("", console([] { SNS_INFO("on"); }));
    setLevel(6);
    EXPECT_EQ("", console([] { SNS_INFO("off"); }));
    EXPECT_NE("", console([] { SNS_DBG("still on"); }));
    root->remove("/mnt/mtd/sign/Debug.sign");
    EXPECT_EQ("", console([] { SNS_DBG("default level"); }));
}

// Both globals change although nothing is printed, so a silent report is not free of side effects.
TEST_F(ReportTest, SilentReportStillReadsTheSignFile) {
    root->setDebugSign("2\n1\n");
    EXPECT_EQ("", console([] { SNS_DBG("quiet"); }));
    EXPECT_EQ(2, g_nDebugLevel);
    EXPECT_TRUE(g_bEnAssert);
}

// The open is the existence test: one a report, and nothing else is opened.
TEST_F(ReportTest, NoSignFileCostsOneOpen) {
    const uint64_t nOpens = host_sim::openCount();
    EXPECT_EQ("", console([] { SNS_DBG("level %d", 1); }));
    EXPECT_EQ(nOpens + 1, host_sim::openCount());
}

TEST_F(ReportTest, LongLogTextsAreCutAt499Characters) {
    setLevel(4);
    const std::string strMessage(600, 'm');
    const std::string strFunc(600, 'f');
    const std::string strOut = console([&] {
        sns_report(SnsSite{"SensorFile.cpp", strFunc.c_str(), 9, ""}, SNS_KIND_WARN, 0, "%s",
                   strMessage.c_str());
    });
    // The console takes the whole texts; only the log buffers are bounded.
    EXPECT_NE(std::string::npos, strOut.find(strFunc + " line:9\n" + strMessage + "\33[0m"));
    // The part before the function name takes 24 characters, so the cut at 499 keeps 475 of the
    // 600 f's and loses the line number and the newline, which logLine puts back. The tag is not
    // counted in the 499.
    const std::string strHeader = "file:SensorFile.cpp fun:" + strFunc + " line:9\n";
    EXPECT_EQ(logLine("[sensor warn]", strHeader.substr(0, 499)) +
                  logLine("[sensor warn]", strMessage.substr(0, 499)),
              log());
}

}  // namespace
