// An import of four schemes cut at each of its file calls, by SIGKILL and by
// a failing call: the next start, or the import itself, leaves every scheme
// file as before or every one as imported, never a mix.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <algorithm>

#include "CameraRows.h"
#include "FlashRow.h"
#include "ImportCutFixture.h"

namespace {

using ImportCutTest = ImportCutFixture;

TEST_F(ImportCutTest, KillAtEveryFileCallLeavesAllOldOrAllNew) {
    int nKills = 0, nOld = 0, nNew = 0;
    for (uint64_t n = 1; n < 200; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        putFlash(m_mapOld);
        const int nStatus = importKilledAt(n);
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
            EXPECT_TRUE(stResult.ok) << stResult.why.text;
            break;
        }
        EXPECT_FALSE(stResult.ok) << "a failed file call passed for success";
        nFailed += !stResult.ok;
        EXPECT_TRUE(stResult.why.text.find("every scheme is as it was") != std::string::npos ||
                    stResult.why.text.find("nothing changed") != std::string::npos)
            << stResult.why.text;
        EXPECT_EQ(presets::writePreset(stBefore), presets::writePreset(exported()));
        stop();
        EXPECT_EQ(m_mapOld, flash());
    }
    EXPECT_EQ(nCalls - 1, nFailed);
    std::cout << "failed file calls " << nCalls - 1 << ": imports refused and rolled back "
              << nFailed << std::endl;
}

enum class FollowUp { Flush, Reset, Import };

// Room runs out at each file call of an import; it comes back, and the same
// session flushes, resets or imports again, then the camera starts anew.
// Whatever that later write acknowledged is what the start finds: a journal
// never rolls back over it.
TEST_F(ImportCutTest, AFullFolderAtEveryCallNeverLetsAStartUndoALaterWrite) {
    const struct {
        const char* name;
        FollowUp follow;
    } kFollowUps[] = {
        {"flush", FollowUp::Flush}, {"reset", FollowUp::Reset}, {"import", FollowUp::Import}};
    for (const auto& stFollow : kFollowUps) {
        int nFull = 0, nHeld = 0;
        for (uint64_t n = 1; n < 200; ++n) {
            SCOPED_TRACE(std::string(stFollow.name) + " after a full folder at call " +
                         std::to_string(n));
            putFlash(m_mapOld);
            start();
            host_sim::injectFileFault(root->dir() + kFolder, n, host_sim::FileFault::FromThenOn,
                                      ENOSPC);
            const presets::ImportResult stResult =
                presets::importPreset(*ctrl, style(), m_stPreset, {});
            const bool bHit = host_sim::fileFaultHit();
            sensorctl::Reason stWhy;
            // Still full: a scheme the journal covers is not written over it.
            if (bHit && root->exists(presets::kJournalPath)) {
                ++nHeld;
                EXPECT_FALSE(presets::clearForWrite(1u, stWhy));
                EXPECT_NE(std::string::npos, stWhy.text.find("not back on flash")) << stWhy.text;
            }
            host_sim::injectFileFault("", 0, host_sim::FileFault::Once);
            if (!bHit) {
                EXPECT_TRUE(stResult.ok) << stResult.why.text;
                break;
            }
            ++nFull;
            EXPECT_FALSE(stResult.ok);
            switch (stFollow.follow) {
                case FollowUp::Flush:
                    ctrl->setParamScheme(1);
                    ASSERT_EQ(0, ctrl->setParameters("(34,99)", true));
                    ASSERT_TRUE(presets::clearForWrite(1u, stWhy)) << stWhy.text;
                    ASSERT_EQ(0, ctrl->flush());
                    break;
                case FollowUp::Reset:
                    ASSERT_TRUE(presets::clearForWrite({}, stWhy)) << stWhy.text;
                    ASSERT_TRUE(ctrl->resetParameters());
                    break;
                case FollowUp::Import: {
                    const presets::ImportResult stAgain =
                        presets::importPreset(*ctrl, style(), m_stSecond, {});
                    ASSERT_TRUE(stAgain.ok) << stAgain.why.text;
                    break;
                }
            }
            EXPECT_FALSE(root->exists(presets::kJournalPath));
            const Files mapAcknowledged = stored();
            stop();
            std::string strNote;
            EXPECT_EQ(presets::Recovery::Nothing, presets::recoverImport(strNote)) << strNote;
            start();
            stop();
            EXPECT_EQ(mapAcknowledged, stored()) << "a start undid an acknowledged write";
            if (FollowUp::Flush == stFollow.follow) {
                EXPECT_EQ(99u, presets::valueOf(*sensorctl::flashRow(1), 34).value_or(0));
            }
        }
        EXPECT_LT(20, nFull);
        std::cout << "full folder then " << stFollow.name << ": " << nFull << " file calls, "
                  << nHeld << " left a journal, 0 acknowledged writes undone" << std::endl;
    }
}

// A start rolling a cut import back is itself cut at each of its file calls:
// the start after it still finds every old file. The imports are cut with
// the journal just written, half way, and with every new file flushed.
TEST_F(ImportCutTest, KillAtEveryCallOfTheRollbackStillLeavesAllOld) {
    std::vector<Files> vecCut;
    for (uint64_t n = 1; n < 200; ++n) {
        putFlash(m_mapOld);
        const int nStatus = importKilledAt(n);
        if (WIFEXITED(nStatus)) break;
        if (root->exists(presets::kJournalPath) &&
            std::find(vecCut.begin(), vecCut.end(), flash()) == vecCut.end())
            vecCut.push_back(flash());
    }
    ASSERT_LT(3u, vecCut.size()) << "a journal, then each scheme flushed in turn";
    int nKills = 0;
    for (const Files& mapCut : {vecCut.front(), vecCut[vecCut.size() / 2], vecCut.back()}) {
        for (uint64_t k = 1; k < 200; ++k) {
            SCOPED_TRACE("rollback killed at call " + std::to_string(k));
            putFlash(mapCut);
            const pid_t nChild = fork();
            ASSERT_NE(-1, nChild);
            if (0 == nChild) {
                host_sim::injectFileFault(root->dir() + kFolder, k, host_sim::FileFault::Kill);
                std::string strNote;
                _exit(presets::Recovery::RolledBack == presets::recoverImport(strNote) ? 0 : 1);
            }
            int nStatus = 0;
            ASSERT_EQ(nChild, waitpid(nChild, &nStatus, 0));
            std::string strNote;
            EXPECT_EQ("old", nextStart(strNote)) << strNote;
            EXPECT_FALSE(root->exists(presets::kJournalPath));
            if (WIFEXITED(nStatus)) {
                EXPECT_EQ(0, WEXITSTATUS(nStatus));
                break;
            }
            ++nKills;
        }
    }
    std::cout << "SIGKILL inside the rollback " << nKills
              << " times over 3 cut imports: all old every time" << std::endl;
}

}  // namespace
