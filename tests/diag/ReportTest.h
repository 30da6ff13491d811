// Fixture of the report suites: the console captured, the sign file and the
// error log at hand.
#ifndef REPORTTEST_H
#define REPORTTEST_H

#include <string>

#include "SensorTest.h"

class ReportTest : public SensorTest {
  protected:
    static constexpr const char* kLog = "/mnt/mtd/log/SensorError.log";

    // One line of the error log as the host logger lays out a text.
    static std::string logLine(const std::string& p_strTag, const std::string& p_strText) {
        std::string strLine = p_strTag + " " + p_strText;
        if (strLine.back() != '\n') strLine += '\n';
        return strLine;
    }

    void setLevel(int p_nLevel) const { root->setDebugSign(std::to_string(p_nLevel) + "\n"); }
    std::string log() const { return root->read(kLog); }

    template <typename Report>
    std::string console(Report p_fnReport) {
        ::testing::internal::CaptureStdout();
        p_fnReport();
        return ::testing::internal::GetCapturedStdout();
    }
};

#endif
