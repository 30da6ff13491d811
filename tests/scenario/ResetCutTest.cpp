// A factory reset cut at every step: by killing the process at each of its
// file calls, and by stopping it between the removals of the scheme files.
// The next start shows the schemes as they were or the whole factory state.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include "GThread.h"
#include "ScenarioTest.h"

namespace {

const int kSchemes = 4;
const char kMark[] = "/mnt/mtd/code/config_file/factory_reset.mark";

using Rows = std::vector<std::vector<KeyVal>>;

class ResetCutTest : public ScenarioTest {
  protected:
    // A fresh camera whose schemes hold the user's values; the rows before and
    // after a whole reset.
    void prepare() {
        freshRoot();
        createUserFiles(kSchemes);
        start(kSchemes);
        m_rowsOld = rows();
        std::vector<KeyVal> vecFactory = factory();
        m_rowsNew.clear();
        for (int i = 0; i < kSchemes; ++i) {
            vecFactory[0].value = 0 == i ? 1 : 0;
            m_rowsNew.push_back(vecFactory);
        }
        stop();
    }

    // "old", "factory", or "mixed" as the next start finds the schemes.
    std::string nextStart() {
        start(kSchemes);
        const Rows rowsNow = rows();
        stop();
        if (rowsNow == m_rowsOld) return "old";
        if (rowsNow == m_rowsNew) return "factory";
        return "mixed";
    }

    Rows rows() {
        Rows r;
        for (int i = 0; i < kSchemes; ++i) r.push_back(row(i));
        return r;
    }

    Rows m_rowsOld, m_rowsNew;
};

// A child process runs the reset and is killed at its n-th file call.
TEST_F(ResetCutTest, KillAtEveryFileCallLeavesAllOrNothing) {
    int nKills = 0, nOld = 0, nFactory = 0;
    for (uint64_t n = 1; n < 1000; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        prepare();
        const pid_t nChild = fork();
        ASSERT_NE(-1, nChild);
        if (0 == nChild) {
            ISensorController objCtrl;
            objCtrl.init(module(kSchemes));
            host_sim::injectFileFault(root->dir() + "/mnt/mtd/code/config_file/", n,
                                      host_sim::FileFault::Kill);
            const bool bReset = objCtrl.resetParameters();
            _exit(bReset ? 0 : 1);
        }
        int nStatus = 0;
        ASSERT_EQ(nChild, waitpid(nChild, &nStatus, 0));
        const std::string strState = nextStart();
        if (WIFEXITED(nStatus)) {
            EXPECT_EQ(0, WEXITSTATUS(nStatus)) << "the whole reset reports success";
            EXPECT_EQ("factory", strState);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(nStatus) && SIGKILL == WTERMSIG(nStatus));
        ++nKills;
        EXPECT_NE("mixed", strState);
        nOld += "old" == strState;
        nFactory += "factory" == strState;
    }
    EXPECT_LT(0, nKills);
    std::cout << "SIGKILL cuts " << nKills << ": old " << nOld << ", factory " << nFactory
              << std::endl;
}

// The removal runs in process, file by file: a cut between any two leaves
// the mark, and the next start finishes the reset.
TEST_F(ResetCutTest, CutInsideTheRemovalIsFinishedByTheNextStart) {
    for (int nRemoved = 0; nRemoved <= kSchemes; ++nRemoved) {
        SCOPED_TRACE(std::to_string(nRemoved) + " files removed");
        prepare();
        root->write(kMark, "reset");
        for (int i = 0; i < nRemoved; ++i) root->remove(schemePath(i));
        EXPECT_EQ("factory", nextStart());
        EXPECT_FALSE(root->exists(kMark)) << "the finished reset takes its mark away";
    }
}

// A reset that cannot write its mark changes nothing.
TEST_F(ResetCutTest, ResetWithoutItsMarkIsRefused) {
    prepare();
    start(kSchemes);
    host_sim::failOpen("factory_reset.mark");
    EXPECT_FALSE(ctrl->resetParameters());
    host_sim::failOpen("");
    EXPECT_NE(std::string::npos, errorLog().find("nothing reset")) << errorLog();
    stop();
    EXPECT_EQ("old", nextStart());
}

}  // namespace
