// Two processes with the module on one device root, as a host and a tool,
// flush the same scheme and one scheme each while a third reads the files:
// every read finds a whole scheme file, no flush is refused, and each file
// ends as one of the values written to it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <set>

#include "GThread.h"
#include "ScenarioTest.h"
#include "StressBudget.h"

namespace {

const int kSchemes = 4;
const int kShared = 1;

class TwoWriterTest : public ScenarioTest {
  protected:
    // A writer: flushes of kShared and of its own scheme by turns, with values of its
    // own parity; exits with its number of refused flushes (at most 255).
    [[noreturn]] void writer(int p_nOwn, u32 p_nParity, int p_nReady, int p_nGo, int p_nFlushes) {
        ISensorController objCtrl;
        objCtrl.init(module(kSchemes));
        ISensorControllerPeer(objCtrl).thread()->stop();
        char c = 'r';
        if (1 != write(p_nReady, &c, 1) || 1 != read(p_nGo, &c, 1)) _exit(255);
        objCtrl.setParamMode(0);
        int nRefused = 0;
        for (int i = 0; i < p_nFlushes; ++i) {
            objCtrl.setParamScheme(0 == i % 2 ? kShared : p_nOwn);
            objCtrl.setParameter((int)m_nKey, (int)(2 * (u32)(i % 40) + p_nParity), true);
            nRefused += 0 != objCtrl.flush();
        }
        objCtrl.uinit();
        _exit(nRefused < 255 ? nRefused : 255);
    }

    // The values of m_nKey a whole scheme file holds; false for a short or empty one.
    bool readWhole(int p_nScheme, u32& p_nValue) {
        const std::string strBytes = root->read(schemePath(p_nScheme));
        if (strBytes.size() != m_nRecords * sizeof(KeyVal)) return false;
        std::vector<KeyVal> vec(m_nRecords);
        memcpy(vec.data(), strBytes.data(), strBytes.size());
        p_nValue = valueOf(vec, m_nKey);
        return true;
    }

    u32 m_nKey = 0;
    size_t m_nRecords = 0;
};

TEST_F(TwoWriterTest, ReadersNeverSeeAnEmptyOrShortFile) {
    start(kSchemes);
    m_nKey = plainKeys().at(0);
    m_nRecords = factory().size();
    ctrl->uinit();
    ctrl.reset();
    const int nFlushes = (int)stressBudget("SENSOR_TWO_WRITER_FLUSHES", 1000);

    int aReady[2], aGo[2];
    ASSERT_EQ(0, pipe(aReady));
    ASSERT_EQ(0, pipe(aGo));
    pid_t aChild[2];
    for (int w = 0; w < 2; ++w) {
        aChild[w] = fork();
        ASSERT_NE(-1, aChild[w]);
        if (0 == aChild[w]) writer(2 + w, (u32)w, aReady[1], aGo[0], nFlushes);
    }
    // Both have started before either flushes: a start removes what looks left by a cut.
    char aBytes[2];
    for (int nGot = 0; nGot < 2;) {
        const ssize_t n = read(aReady[0], aBytes, 2 - nGot);
        ASSERT_LT(0, n);
        nGot += (int)n;
    }
    ASSERT_EQ(2, write(aGo[1], "gg", 2));

    uint64_t nReads = 0, nBad = 0;
    int nRunning = 2;
    int aRefused[2] = {0, 0};
    while (nRunning > 0) {
        for (int s = kShared; s < kShared + 3; ++s) {
            u32 nValue = 0;
            ++nReads;
            if (!readWhole(s, nValue)) ++nBad;
        }
        for (int w = 0; w < 2; ++w) {
            int nStatus = 0;
            if (aChild[w] > 0 && aChild[w] == waitpid(aChild[w], &nStatus, WNOHANG)) {
                ASSERT_TRUE(WIFEXITED(nStatus));
                aRefused[w] = WEXITSTATUS(nStatus);
                aChild[w] = -1;
                --nRunning;
            }
        }
    }
    for (int nFd : {aReady[0], aReady[1], aGo[0], aGo[1]}) close(nFd);
    EXPECT_EQ(0u, nBad) << "of " << nReads << " reads";
    // The folder lock keeps the other writer's rename out of each flush's check.
    EXPECT_EQ(0, aRefused[0]) << "flushes refused";
    EXPECT_EQ(0, aRefused[1]) << "flushes refused";
    // The shared scheme holds a value of either writer, each own scheme one of its writer's.
    for (int s = kShared; s < kShared + 3; ++s) {
        u32 nValue = 0;
        ASSERT_TRUE(readWhole(s, nValue)) << "scheme " << s;
        EXPECT_LT(nValue, 80u) << "scheme " << s;
        if (s != kShared) {
            EXPECT_EQ((u32)(s - 2), nValue % 2) << "scheme " << s;
        }
    }
    std::cout << "two writers, " << nFlushes << " flushes each: " << nReads << " reads, " << nBad
              << " empty or short; refused " << aRefused[0] << " and " << aRefused[1] << std::endl;
}

}  // namespace
