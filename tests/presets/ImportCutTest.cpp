// An import of four schemes cut at each of its file calls, by SIGKILL and by
// a failing call: the next start, or the import itself, leaves every scheme
// file as before or every one as imported, never a mix.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include "PresetsFixture.h"

namespace {

const char kFolder[] = "/mnt/mtd/code/config_file/";

class ImportCutTest : public PresetsTest {
  protected:
    // The tuned camera's files, a preset that changes every scheme, and the
    // files the whole import leaves.
    void SetUp() override {
        PresetsTest::SetUp();
        tuneSchemes();
        m_stPreset = exported();
        for (presets::PresetScheme& stScheme : m_stPreset.schemes)
            for (presets::PresetValue& stValue : stScheme.values)
                if (34 == stValue.id) stValue.value = 70 + stScheme.scheme;
        stop();
        m_mapOld = flash();
        start();
        ASSERT_TRUE(presets::importPreset(*ctrl, style(), m_stPreset, {}).ok);
        stop();
        m_mapNew = flash();
        ASSERT_NE(m_mapOld, m_mapNew);
    }

    // What the next start finds: it rolls a cut import back, then the module starts.
    std::string nextStart(std::string& p_strNote) {
        presets::recoverImport(p_strNote);
        start();
        stop();
        const Files mapNow = flash();
        if (mapNow == m_mapOld) return "old";
        if (mapNow == m_mapNew) return "new";
        return "mixed";
    }

    presets::Preset m_stPreset;
    Files m_mapOld, m_mapNew;
};

TEST_F(ImportCutTest, KillAtEveryFileCallLeavesAllOldOrAllNew) {
    int nKills = 0, nOld = 0, nNew = 0;
    for (uint64_t n = 1; n < 200; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        putFlash(m_mapOld);
        const pid_t nChild = fork();
        ASSERT_NE(-1, nChild);
        if (0 == nChild) {
            start();
            host_sim::injectFileFault(root->dir() + kFolder, n, host_sim::FileFault::Kill);
            _exit(presets::importPreset(*ctrl, style(), m_stPreset, {}).ok ? 0 : 1);
        }
        int nStatus = 0;
        ASSERT_EQ(nChild, waitpid(nChild, &nStatus, 0));
        std::string strNote;
        const std::string strState = nextStart(strNote);
        EXPECT_FALSE(root->exists(presets::kJournalPath));
        if (WIFEXITED(nStatus)) {
            EXPECT_EQ(0, WEXITSTATUS(nStatus)) << "the whole import reports success";
            EXPECT_EQ("new", strState);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(nStatus) && SIGKILL == WTERMSIG(nStatus));
        ++nKills;
        EXPECT_NE("mixed", strState) << strNote;
        nOld += "old" == strState;
        nNew += "new" == strState;
    }
    EXPECT_LT(20, nKills) << "a journal and four flushes take more calls";
    std::cout << "SIGKILL cuts " << nKills << ": old " << nOld << ", new " << nNew << std::endl;
}

// A call that fails once: the import reports it and puts every scheme back,
// on flash and in the module's memory.
TEST_F(ImportCutTest, AFailingFileCallIsRolledBackAtOnce) {
    int nFailed = 0, nCalls = 0;
    for (uint64_t n = 1; n < 200; ++n) {
        nCalls = (int)n;
        SCOPED_TRACE("failed at call " + std::to_string(n));
        putFlash(m_mapOld);
        start();
        const presets::Preset stBefore = exported();
        host_sim::injectFileFault(root->dir() + kFolder, n, host_sim::FileFault::Once);
        const presets::ImportResult stResult =
            presets::importPreset(*ctrl, style(), m_stPreset, {});
        const bool bHit = host_sim::fileFaultHit();
        host_sim::injectFileFault("", 0, host_sim::FileFault::Once);
        if (!bHit) {
            EXPECT_TRUE(stResult.ok) << stResult.why;
            break;
        }
        EXPECT_FALSE(stResult.ok) << "a failed file call passed for success";
        nFailed += !stResult.ok;
        EXPECT_TRUE(stResult.why.find("every scheme is as it was") != std::string::npos ||
                    stResult.why.find("nothing changed") != std::string::npos)
            << stResult.why;
        EXPECT_EQ(presets::writePreset(stBefore), presets::writePreset(exported()));
        stop();
        EXPECT_EQ(m_mapOld, flash());
    }
    EXPECT_EQ(nCalls - 1, nFailed);
    std::cout << "failed file calls " << nCalls - 1 << ": imports refused and rolled back "
              << nFailed << std::endl;
}

}  // namespace
