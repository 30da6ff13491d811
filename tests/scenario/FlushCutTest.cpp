// A flush cut at each of its file calls, by a power cut of the stand-in and
// by SIGKILL: flash holds the old scheme file or the new one and at most one
// temporary file beside it, which the next start removes and reports.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <set>

#include "GThread.h"
#include "ScenarioTest.h"
#include "TXFile.h"

namespace {

const char kFolder[] = "/mnt/mtd/code/config_file/";
const int kSchemes = 4;
const int kScheme = 1;

struct CutKind {
    const char* name;
    host_sim::FileFault fault;
};

void PrintTo(const CutKind& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

class FlushCutTest : public ScenarioTest, public ::testing::WithParamInterface<CutKind> {
  protected:
    // A camera whose scheme 1 is changed in memory and not flushed yet.
    void prepare() {
        freshRoot();
        createUserFiles(kSchemes);
        m_vecOld = schemeFile(kScheme);
        start(kSchemes);
        ASSERT_TRUE(ctrl->setParamMode(0));
        ASSERT_TRUE(ctrl->setParamScheme(kScheme));
        const u32 nKey = plainKeys().at(0);
        ASSERT_EQ(0, ctrl->setParameter((int)nKey, (int)valueOf(row(kScheme), nKey) + 1, true));
        m_vecNew = row(kScheme);
    }

    // The flush under the fault at call p_nNth; false when it ran through.
    bool cutFlush(uint64_t p_nNth) {
        const std::string strFolder = root->dir() + kFolder;
        if (host_sim::FileFault::PowerCut == GetParam().fault) {
            host_sim::injectFileFault(strFolder, p_nNth, host_sim::FileFault::PowerCut);
            ctrl->flush();
            const bool bHit = host_sim::fileFaultHit();
            host_sim::restorePower();
            stop();
            return bHit;
        }
        const pid_t nChild = fork();
        if (0 == nChild) {
            host_sim::injectFileFault(strFolder, p_nNth, host_sim::FileFault::Kill);
            _exit(0 == ctrl->flush() ? 0 : 1);
        }
        int nStatus = 0;
        EXPECT_EQ(nChild, waitpid(nChild, &nStatus, 0));
        stop();
        return WIFSIGNALED(nStatus) && SIGKILL == WTERMSIG(nStatus);
    }

    // The names in the scheme files' folder other than the files a camera keeps.
    std::vector<std::string> strangers() const {
        std::vector<std::string> vecNames, vecOthers;
        TXFile::listFolder((root->dir() + kFolder).c_str(), vecNames);
        const std::set<std::string> setKept = {"sensor0.cfg", "sensor1.cfg",    "sensor2.cfg",
                                               "sensor3.cfg", "snsversion.cfg", ".keep"};
        for (const std::string& strName : vecNames)
            if (!setKept.count(strName)) vecOthers.push_back(strName);
        return vecOthers;
    }

    std::vector<KeyVal> m_vecOld, m_vecNew;
};

TEST_P(FlushCutTest, LeavesTheOldFileAndOneTemporaryOneAtMost) {
    int nCuts = 0, nLeftovers = 0;
    for (uint64_t n = 1; n < 50; ++n) {
        SCOPED_TRACE("cut at call " + std::to_string(n));
        prepare();
        ASSERT_FALSE(HasFatalFailure());
        if (!cutFlush(n)) break;
        ++nCuts;
        const std::vector<KeyVal> vecOnFlash = schemeFile(kScheme);
        EXPECT_TRUE(vecOnFlash == m_vecOld || vecOnFlash == m_vecNew);
        const std::vector<std::string> vecOthers = strangers();
        ASSERT_LE(vecOthers.size(), 1u);
        const bool bLeftover = !vecOthers.empty();
        if (bLeftover) {
            EXPECT_EQ(0u, vecOthers[0].rfind("sensor1.cfg.tmp.", 0)) << vecOthers[0];
        }
        nLeftovers += bLeftover;

        root->remove("/mnt/mtd/log/SensorError.log");
        start(kSchemes);
        EXPECT_TRUE(strangers().empty()) << "the next start removes it";
        EXPECT_EQ(bLeftover,
                  std::string::npos != errorLog().find("a temporary file of a write that was cut "
                                                       "short, removed"))
            << errorLog();
        EXPECT_EQ(vecOnFlash, row(kScheme));
    }
    EXPECT_LT(0, nCuts);
    std::cout << GetParam().name << " at each of " << nCuts
              << " file calls of a flush: " << nLeftovers
              << " left a temporary file, removed by the next start" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Cuts, FlushCutTest,
                         ::testing::Values(CutKind{"power_cut", host_sim::FileFault::PowerCut},
                                           CutKind{"sigkill", host_sim::FileFault::Kill}),
                         [](const ::testing::TestParamInfo<CutKind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
