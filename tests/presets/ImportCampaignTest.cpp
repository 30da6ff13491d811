// A cut campaign over imports on a fixed budget of time: an importing process
// killed at random moments and at random file calls, a start's rollback
// killed at a random call, and a folder that fills at a random call before
// the same session flushes. Every start after a cut finds the old files or
// those of one whole import; no acknowledged flush is ever undone.
//   SENSOR_CAMPAIGN_SECONDS  the budget (10 s when unset)
//   SENSOR_CAMPAIGN_SEED     the random sequence (30 when unset)
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "CameraRows.h"
#include "ImportCutFixture.h"

namespace {

unsigned long fromEnvironment(const char* p_szName, unsigned long p_nDefault) {
    const char* szValue = getenv(p_szName);
    return szValue && *szValue ? strtoul(szValue, nullptr, 10) : p_nDefault;
}

class ImportCampaignTest : public ImportCutFixture {
  protected:
    // A child that imports the two presets by turns until it is killed at a
    // moment of the parent's choosing.
    std::string killAtRandom(std::mt19937& p_objRandom) {
        int nReady[2];
        if (pipe(nReady) != 0) return "no pipe";
        const pid_t nChild = fork();
        if (0 == nChild) {
            close(nReady[0]);
            start();
            if (write(nReady[1], "r", 1) != 1) _exit(2);
            for (;;) {
                presets::importPreset(*ctrl, style(), m_stPreset, {});
                presets::importPreset(*ctrl, style(), m_stSecond, {});
            }
        }
        close(nReady[1]);
        char c;
        const bool bReady = read(nReady[0], &c, 1) == 1;
        close(nReady[0]);
        if (bReady)
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<int>(0, 40000)(p_objRandom)));
        kill(nChild, SIGKILL);
        waitpid(nChild, nullptr, 0);
        std::string strNote;
        return nextStart(strNote);
    }

    // The import killed at its p_nCall-th file call; false when it ran through.
    bool killAtCall(uint64_t p_nCall) { return WIFSIGNALED(importKilledAt(p_nCall)); }

    // A start's rollback killed at its p_nCall-th file call.
    void killRollbackAt(uint64_t p_nCall) {
        const pid_t nChild = fork();
        if (0 == nChild) {
            host_sim::injectFileFault(root->dir() + kFolder, p_nCall, host_sim::FileFault::Kill);
            std::string strNote;
            presets::recoverImport(strNote);
            _exit(0);
        }
        waitpid(nChild, nullptr, 0);
    }

    // The folder fills at the import's p_nCall-th file call and empties again;
    // the session then flushes scheme 1. False when the start undid that flush.
    bool fullThenFlush(uint64_t p_nCall) {
        start();
        host_sim::injectFileFault(root->dir() + kFolder, p_nCall, host_sim::FileFault::FromThenOn,
                                  ENOSPC);
        presets::importPreset(*ctrl, style(), m_stPreset, {});
        host_sim::injectFileFault("", 0, host_sim::FileFault::Once);
        ctrl->setParamScheme(1);
        sensorctl::Reason stWhy;
        const bool bFlushed = ctrl->setParameters("(34,99)", true) == 0 &&
                              presets::clearForWrite(1u, stWhy) && ctrl->flush() == 0;
        const Files mapAcknowledged = stored();
        stop();
        if (!bFlushed) return false;
        std::string strNote;
        presets::recoverImport(strNote);
        start();
        stop();
        return mapAcknowledged == stored();
    }
};

TEST_F(ImportCampaignTest, EveryCutLeavesWholeSchemesAndNoAcknowledgedWriteIsUndone) {
    const unsigned long nSeconds = fromEnvironment("SENSOR_CAMPAIGN_SECONDS", 10);
    const unsigned long nSeed = fromEnvironment("SENSOR_CAMPAIGN_SEED", 30);
    std::mt19937 objRandom((std::mt19937::result_type)nSeed);
    std::uniform_int_distribution<uint64_t> objCall(1, 30);
    std::map<std::string, int> mapRandom;
    int nCallKills = 0, nRollbackKills = 0, nFull = 0, nUndone = 0, nMixed = 0;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    for (unsigned nRound = 0; std::chrono::steady_clock::now() < tEnd; ++nRound) {
        putFlash(m_mapOld);
        std::string strState;
        switch (nRound % 4) {
            case 0:
                strState = killAtRandom(objRandom);
                ++mapRandom[strState];
                break;
            case 1:
                if (killAtCall(objCall(objRandom))) ++nCallKills;
                strState = nextStart(strState);
                break;
            case 2:
                if (killAtCall(objCall(objRandom)) && root->exists(presets::kJournalPath)) {
                    killRollbackAt(objCall(objRandom));
                    ++nRollbackKills;
                    std::string strNote;
                    strState = nextStart(strNote);
                    EXPECT_EQ("old", strState) << strNote;
                }
                break;
            case 3:
                ++nFull;
                nUndone += !fullThenFlush(objCall(objRandom));
                break;
        }
        nMixed += "mixed" == strState;
        EXPECT_FALSE(root->exists(presets::kJournalPath)) << "round " << nRound;
    }
    EXPECT_EQ(0, nMixed);
    EXPECT_EQ(0, nUndone);
    std::cout << "campaign of " << nSeconds << " s, seed " << nSeed << ": random kills "
              << mapRandom["old"] + mapRandom["new"] + mapRandom["second"] + mapRandom["mixed"]
              << " (old " << mapRandom["old"] << ", first import " << mapRandom["new"]
              << ", second import " << mapRandom["second"] << "), kills at a file call "
              << nCallKills << ", kills inside the rollback " << nRollbackKills
              << ", full folders then a flush " << nFull << "; mixed " << nMixed
              << ", acknowledged flushes undone " << nUndone << std::endl;
}

}  // namespace
