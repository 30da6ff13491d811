// Sites hand over their unit as a number, a failed check its function's name
// as a place in its signature, and a host call keeps a bounded record of the
// places that logged: the names come back whole, also in the record's count,
// and the places past the record's end still log.
#include "diag/SensorReport.h"

#include <string>

#include "ReportTest.h"
#include "TestText.h"

namespace {

// The report macros take SNS_UNIT where they are used, so each function sits between its own
// define and undef; a site moved outside its pair would lose its unit or report under another.
#define SNS_UNIT "ISensorController.cpp"
void reportInController() {
    SNS_WARN("w\n");
    SNS_ASSERT(false, "d\n");
}
#undef SNS_UNIT

#define SNS_UNIT "SensorFile.cpp"
void reportInFile() {
    SNS_WARN("w\n");
    SNS_ASSERT(false, "d\n");
}
#undef SNS_UNIT

#define SNS_UNIT "SensorKeyVal.cpp"
void reportInKeyVal() {
    SNS_WARN("w\n");
    SNS_ASSERT(false, "d\n");
}
#undef SNS_UNIT

#define SNS_UNIT "sensor.cpp"
void reportInSensor() {
    SNS_WARN("w\n");
    SNS_ASSERT(false, "d\n");
}
#undef SNS_UNIT

#define SNS_UNIT "SensorFile.cpp"
int checkTwiceInOneCall() {
    // objCall spans both passes of the loop, which makes the second failure a repeat to be counted
    // instead of a fresh entry.
    SnsReportCall objCall;
    // Must stay directly above the loop: __LINE__ + 1 is the line of the check, and the test
    // compares it with the logged one.
    const int nLine = __LINE__ + 1;
    for (int i = 0; i < 2; ++i) SNS_ASSERT(i < 0, "d\n");
    return nLine;
}
#undef SNS_UNIT

TEST_F(ReportTest, ReportsAndChecksNameEachListedUnit) {
    setLevel(4);
    const struct {
        const char* szUnit;
        const char* szFunc;
        void (*fnReport)();
    } kRows[] = {{"ISensorController.cpp", "reportInController", reportInController},
                 {"SensorFile.cpp", "reportInFile", reportInFile},
                 {"SensorKeyVal.cpp", "reportInKeyVal", reportInKeyVal},
                 {"sensor.cpp", "reportInSensor", reportInSensor}};
    for (const auto& row : kRows) {
        // Each row's function warns once and fails one check, hence exactly one match for either
        // tag.
        const std::string strOut = console(row.fnReport);
        const std::string strPlace = std::string(" file:") + row.szUnit + " fun:" + row.szFunc;
        EXPECT_EQ(1u, countOf(strOut, "[sensor warn]" + strPlace)) << strOut;
        EXPECT_EQ(1u, countOf(strOut, "[sensor assert]" + strPlace)) << strOut;
    }
}

TEST_F(ReportTest, RepeatedCheckCountNamesItsFunctionWhole) {
    setLevel(4);
    int nLine = 0;
    console([&] { nLine = checkTwiceInOneCall(); });
    const std::string strPlace =
        "file:SensorFile.cpp fun:checkTwiceInOneCall line:" + std::to_string(nLine);
    // The whole log is compared, so order counts too: the first failure writes place, condition
    // and message, and the second adds only the closing count. Two failures therefore read as
    // "repeated 1 times".
    EXPECT_EQ(logLine("[sensor assert]", strPlace + "\n") +
                  logLine("[sensor assert]", "i < 0   ~~~Assertion failed.\n") +
                  logLine("[sensor assert]", "d\n") +
                  logLine("[sensor assert]", strPlace + " ... repeated 1 times\n"),
              log());
}

TEST_F(ReportTest, HostCallFoldsItsFirst64PlacesAndLogsFurtherOnesAsTheyCome) {
    setLevel(4);
    console([] {
        SnsReportCall objCall;
        for (int nRound = 0; nRound < 2; ++nRound)
            for (int nLine = 1; nLine <= 65; ++nLine)
                sns_report(SnsSite{"u", "f", nLine, ""}, SNS_KIND_WARN, 0, "x\n");
    });
    const std::string strLog = log();
    // The newline in the pattern keeps the count line, which goes on after the number, from
    // matching here.
    EXPECT_EQ(1u, countOf(strLog, "file:u fun:f line:64\n")) << strLog;
    EXPECT_EQ(1u, countOf(strLog, "file:u fun:f line:64 ... repeated 1 times\n")) << strLog;
    EXPECT_EQ(64u, countOf(strLog, " ... repeated 1 times\n")) << strLog;
    EXPECT_EQ(2u, countOf(strLog, "file:u fun:f line:65\n")) << strLog;
    EXPECT_EQ(0u, countOf(strLog, "line:65 ...")) << strLog;
}

}  // namespace
