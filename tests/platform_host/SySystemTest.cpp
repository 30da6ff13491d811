#include <signal.h>

#include <fstream>

#include "HostTest.h"
#include "sy_system.h"

namespace {

using SySystemTest = HostTest;

TEST_F(SySystemTest, GivesTheCommandsExitStatus) {
    const struct {
        const char* szCmd;
        int nStatus;
    } cases[] = {
        {"true", 0},        {"exit 3", 3}, {"false", 1}, {"no-such-command-here 2>/dev/null", 127},
        {"kill -9 $$", -1},
    };
    for (const auto& row : cases) EXPECT_EQ(row.nStatus, sy_system(row.szCmd, 30)) << row.szCmd;
    EXPECT_EQ(-1, sy_system(nullptr, 30));
}

TEST_F(SySystemTest, RunsThroughTheShell) {
    const std::string strFile = path("out");
    EXPECT_EQ(0, sy_system(("echo one two | wc -w > '" + strFile + "'").c_str(), 30));
    EXPECT_EQ("2\n", read("out"));
    EXPECT_EQ(0, sy_system(("rm -f '" + strFile + "'").c_str(), 0)) << "no time limit";
    EXPECT_FALSE(exists("out"));
}

// The only slow test: the time limit is a second.
TEST_F(SySystemTest, KillsTheWholeCommandAtTheTimeLimit) {
    const std::string strPidFile = path("pid");
    const std::string strCmd = "sleep 5 & echo $! > '" + strPidFile + "'; sleep 5";
    EXPECT_EQ(-1, sy_system(strCmd.c_str(), 1));
    std::ifstream in(strPidFile);
    pid_t nChild = 0;
    ASSERT_TRUE(in >> nChild) << "the command did not start its child";
    // The background sleep was in the command's process group: it ends too,
    // leaving at most a zombie for whoever adopted it.
    for (int i = 0; i < 5000; ++i) {
        std::ifstream stat("/proc/" + std::to_string(nChild) + "/stat");
        std::string strPid, strName, strState;
        if (!(stat >> strPid >> strName >> strState) || strState == "Z") return;
        usleep(1000);
    }
    FAIL() << "the command's child " << nChild << " outlived the time limit";
}

}  // namespace
