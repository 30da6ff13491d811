// Reports made by a helper through its caller's site read byte for byte as if
// the caller had made them where it took the site.
#define SNS_UNIT "SensorFile.cpp"
#include "diag/SensorReport.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "ReportTest.h"

namespace {

bool warnAndCheck(const SnsSite& p_stSite, const char* p_szName) {
    SNS_WARN_AT(p_stSite, "warned for %s\n", p_szName);
    return SNS_CHECK_AT(p_stSite, p_szName == nullptr, "p_szName == NULL", "name(%s)\n", p_szName);
}

}  // namespace

static const int kSiteLine = __LINE__ + 2;
static int keyValSited(char* p_szFileName) {
    const SnsSite stSite = SNS_SITE;
    return warnAndCheck(stSite, p_szFileName) ? 0 : -1;
}

namespace {

char g_szName[] = "sensor1.cfg";

// The same reports made with the place written out.
void reportsWrittenOut() {
    const SnsSite stCaller = {"SensorFile.cpp", "keyValSited", kSiteLine, "int keyValSited(char*)"};
    sns_report(stCaller, SNS_KIND_WARN, SNS_COLOR_NORMAL, "warned for %s\n", g_szName);
    SNS_CHECK_AT(stCaller, false, "p_szName == NULL", "name(%s)\n", g_szName);
}

TEST_F(ReportTest, HelperReportsAsItsCallerAtTheSite) {
    setLevel(4);
    int nRet = 0;
    const std::string strSited = console([&] { nRet = keyValSited(g_szName); });
    const std::string strLogSited = log();
    root->remove(kLog);
    EXPECT_EQ(-1, nRet);
    EXPECT_NE(std::string::npos,
              strSited.find("[sensor warn] file:SensorFile.cpp fun:keyValSited line:" +
                            std::to_string(kSiteLine) + "\n"))
        << strSited;
    EXPECT_EQ(console([] { reportsWrittenOut(); }), strSited);
    EXPECT_EQ(log(), strLogSited);
}

// gtest runs suites named *DeathTest first, before any thread exists.
using SensorSiteDeathTest = ReportTest;

TEST_F(SensorSiteDeathTest, AbortNamesTheCallersSignatureAndSiteLine) {
    root->setDebugSign("1\n1\n");
    EXPECT_DEATH(keyValSited(g_szName),
                 "SensorFile.cpp:" + std::to_string(kSiteLine) +
                     ": int keyValSited\\(char\\*\\): Assertion `bRet' failed");
}

}  // namespace
