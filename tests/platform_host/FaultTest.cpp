/*
 * Checks the file faults that host_sim can inject under TXFile, by what the caller is told and
 * what is left on disk. One group of faults is chosen by path text: failed opens, failed renames
 * and a byte budget for writes. The other, injectFileFault, strikes at a numbered file call and
 * can fail it, cut the power or kill the process. The numbered tests mostly run atomicWrite, whose
 * five steps give each call number a known meaning. The fault settings are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "HostTest.h"
#include "TXFile.h"

namespace {

using FaultTest = HostTest;

// Opening with this empties an existing file, which is why a failed open has to be shown to leave
// the old text alone.
const int kWriteTruncate = TXFile::modeWrite | TXFile::modeTruncate;

// Writes the text in one call; the count the write gave.
int writeFile(const std::string& p_strPath, const std::string& p_strText) {
    TXFile file;
    // Kept apart from what a write can give: 0 or a short count under a byte budget, and -1 after
    // a power cut.
    if (!file.open(p_strPath.c_str(), kWriteTruncate)) return -2;
    return file.write(p_strText.data(), static_cast<uint32_t>(p_strText.size()));
}

TEST_F(FaultTest, FailedOpenLeavesNoFileAndOthersOpen) {
    write("sensor0.cfg", "keep");
    // Matches any path containing the text, so both sensor0.cfg and sensor0.tmp fail while
    // sensor1.cfg opens.
    host_sim::failOpen("sensor0");
    TXFile file;
    EXPECT_EQ(0, file.open(path("sensor0.cfg").c_str()));
    EXPECT_EQ(0, file.open(path("sensor0.cfg").c_str(), kWriteTruncate));
    EXPECT_EQ(0, file.open(path("sensor0.tmp").c_str(), kWriteTruncate));
    EXPECT_FALSE(exists("sensor0.tmp"));
    EXPECT_EQ("keep", read("sensor0.cfg")) << "a failed open truncated the file";
    EXPECT_NE(0, file.open(path("sensor1.cfg").c_str(), kWriteTruncate));
    host_sim::failOpen("");
    EXPECT_NE(0, file.open(path("sensor0.cfg").c_str()));
}

TEST_F(FaultTest, WritesStopAfterTheBudgetLikeAPowerCut) {
    // Five bytes for all matching paths together: a.cfg takes 3, b.cfg gets the remaining 2 of its
    // 8, and c.cfg gets none.
    host_sim::cutWritesAfter("cfg", 5);
    EXPECT_EQ(3, writeFile(path("a.cfg"), "abc"));
    EXPECT_EQ(2, writeFile(path("b.cfg"), "12345678")) << "the budget is shared by matching paths";
    // 0 and not -2: the open still works and only the bytes are held back.
    EXPECT_EQ(0, writeFile(path("c.cfg"), "xyz"));
    EXPECT_EQ("abc", read("a.cfg"));
    EXPECT_EQ("12", read("b.cfg")) << "the file on disk is short";
    EXPECT_EQ("", read("c.cfg"));
    EXPECT_EQ(4, writeFile(path("log.txt"), "free")) << "other paths are not cut";
    host_sim::cutWritesAfter("cfg", -1);
    EXPECT_EQ(3, writeFile(path("c.cfg"), "xyz"));
}

TEST_F(FaultTest, FailedRenameLeavesBothFiles) {
    write("new", "fresh");
    write("sensor0.cfg", "old");
    // The text is matched against the target here; the source is called "new". A rename to
    // sensor1.cfg succeeds with the fault still set.
    host_sim::failRename("sensor0.cfg");
    EXPECT_FALSE(TXFile::rename(path("new").c_str(), path("sensor0.cfg").c_str()));
    EXPECT_EQ("fresh", read("new"));
    EXPECT_EQ("old", read("sensor0.cfg"));
    EXPECT_TRUE(TXFile::rename(path("new").c_str(), path("sensor1.cfg").c_str()));
}

TEST_F(FaultTest, ResetClearsEveryFault) {
    host_sim::failOpen("f");
    host_sim::cutWritesAfter("f", 0);
    host_sim::failRename("g");
    host_sim::reset();
    // The write would fail if either of the first two faults were left, and the rename after it if
    // the third were.
    EXPECT_EQ(2, writeFile(path("f"), "ok"));
    EXPECT_TRUE(TXFile::rename(path("f").c_str(), path("g").c_str()));
}

TEST_F(FaultTest, ControlsAreSafeAcrossThreads) {
    // Four threads ask for 4 * 50 * 10 = 2000 bytes, twice the budget, so it runs out while they
    // compete for it.
    host_sim::cutWritesAfter("shared", 1000);
    const int kThreads = 4, kWrites = 50;
    std::vector<std::thread> vecThreads;
    std::vector<int> vecMoved(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        vecThreads.emplace_back([&, t] {
            const std::string strPath = path("shared" + std::to_string(t));
            // Each thread adds to its own element of a vector that no longer changes size, so no
            // lock is needed.
            for (int i = 0; i < kWrites; ++i) vecMoved[t] += writeFile(strPath, "0123456789");
        });
    for (std::thread& th : vecThreads) th.join();
    int nMoved = 0;
    for (int n : vecMoved) nMoved += n;
    EXPECT_EQ(1000, nMoved) << "the budget was not spent exactly once";
    // All 200 opens count, also those made after the budget was spent.
    EXPECT_EQ(static_cast<uint64_t>(kThreads * kWrites), host_sim::openCount());
}

// One full write as the module makes it: open, write, sync, close, rename
// (five counted calls); the step that failed, or "" when all went through.
std::string atomicWrite(const std::string& p_strTmp, const std::string& p_strTarget,
                        const std::string& p_strText, int* p_pnErrno) {
    TXFile file;
    // Cleared so that an errno left by an earlier call is not reported as this write's.
    errno = 0;
    const char* szFailed = "";
    if (!file.open(p_strTmp.c_str(), kWriteTruncate))
        szFailed = "open";
    else if (file.write(p_strText.data(), (uint32_t)p_strText.size()) != (int)p_strText.size())
        szFailed = "write";
    else if (!file.sync())
        szFailed = "sync";
    else if (!file.close())
        szFailed = "close";
    else if (!TXFile::rename(p_strTmp.c_str(), p_strTarget.c_str()))
        szFailed = "rename";
    *p_pnErrno = errno;
    // By now errno has been copied, before the file object goes away. A write that failed at call
    // 2 is closed on the way out, which is why its row below counts 3 calls.
    return szFailed;
}

struct NthCase {
    // Counted from 1 at the moment the fault is injected.
    uint64_t nth;
    host_sim::FileFault fault;
    int err;
    const char* failedStep;  // of the first write
    uint64_t calls;          // counted in the first write; a failed write still closes
    bool secondWorks;        // the next write, once the fault is behind
};

TEST_F(FaultTest, NthFileCallFailsOnceOrFromThenOn) {
    const NthCase kCases[] = {
        {1, host_sim::FileFault::Once, EIO, "open", 1, true},
        {2, host_sim::FileFault::Once, ENOSPC, "write", 3, true},
        {3, host_sim::FileFault::Once, EIO, "sync", 4, true},
        {4, host_sim::FileFault::Once, EIO, "close", 4, true},
        {5, host_sim::FileFault::Once, ENOSPC, "rename", 5, true},
        {2, host_sim::FileFault::FromThenOn, ENOSPC, "write", 3, false},
        {5, host_sim::FileFault::FromThenOn, EIO, "rename", 5, false},
        {6, host_sim::FileFault::Once, EIO, "", 5, false},
    };
    for (const NthCase& c : kCases) {
        SCOPED_TRACE("call " + std::to_string(c.nth) + " " + c.failedStep);
        write("target", "old");
        // path("") is the test's folder with a slash, so every file in it matches. Injecting also
        // starts the count anew for each row.
        host_sim::injectFileFault(path(""), c.nth, c.fault, c.err);
        int nErr = 0;
        EXPECT_EQ(c.failedStep, atomicWrite(path("tmp"), path("target"), "new", &nErr));
        if (*c.failedStep) {
            EXPECT_EQ(c.err, nErr);
        }
        EXPECT_EQ(*c.failedStep ? "old" : "new", read("target"));
        EXPECT_EQ(*c.failedStep != '\0', host_sim::fileFaultHit());
        EXPECT_EQ(c.calls, host_sim::fileCallCount());
        const std::string strSecond = atomicWrite(path("tmp"), path("target"), "again", &nErr);
        // In the row with call 6 the first write uses calls 1 to 5, so the fault hits the second
        // write's open. That row's secondWorks is therefore not compared.
        if (c.nth <= 5) {
            EXPECT_EQ(c.secondWorks, strSecond.empty()) << strSecond;
        }
    }
    host_sim::injectFileFault(path(""), 0, host_sim::FileFault::Once);
    EXPECT_TRUE(exists("target"));
}

TEST_F(FaultTest, FileFaultsCountOnlyTheChosenCallsAndPaths) {
    // Only renames count here, so the open, write, sync and close of sensor.tmp pass by and its
    // rename is call 1.
    host_sim::injectFileFault(path("sensor"), 1, host_sim::FileFault::Once, EIO,
                              host_sim::callRename);
    int nErr = 0;
    EXPECT_EQ("", atomicWrite(path("other.tmp"), path("other"), "x", &nErr)) << "another path";
    EXPECT_EQ("rename", atomicWrite(path("sensor.tmp"), path("sensor"), "x", &nErr));
    EXPECT_EQ(1u, host_sim::fileCallCount());
    // Reads are opened, but their closes are not counted.
    host_sim::injectFileFault(path("other"), 2, host_sim::FileFault::Once);
    TXFile file;
    ASSERT_NE(0, file.open(path("other").c_str()));
    // The fault waits at call 2, so this close would fail if it were counted.
    EXPECT_TRUE(file.close());
    EXPECT_EQ(1u, host_sim::fileCallCount());
}

// A cut at any call: the target holds the old text or the new one, never
// less; what was written but not synced is gone.
TEST_F(FaultTest, PowerCutDropsEveryWriteNotSynced) {
    // Cuts 1 to 5 fall on the five steps of the write. Cut 6 comes after the rename and hits the
    // open of "late" instead.
    for (uint64_t nCut = 1; nCut <= 6; ++nCut) {
        SCOPED_TRACE("cut at call " + std::to_string(nCut));
        write("target", "old");
        // A cut at call 4 leaves this file behind, and it would spoil the exists() check of a
        // later round.
        std::filesystem::remove(path("tmp"));
        host_sim::injectFileFault(path(""), nCut, host_sim::FileFault::PowerCut);
        int nErr = 0;
        const std::string strFailed = atomicWrite(path("tmp"), path("target"), "new", &nErr);
        EXPECT_EQ(nCut <= 5, !strFailed.empty());
        // A dead machine writes nothing more.
        EXPECT_EQ(-2, writeFile(path("late"), "late"));
        host_sim::restorePower();
        EXPECT_EQ(nCut <= 5 ? "old" : "new", read("target"));
        EXPECT_FALSE(exists("late"));
        // A temporary file stays only where it was synced and not yet renamed.
        EXPECT_EQ(nCut == 4 || nCut == 5, exists("tmp")) << read("tmp");
    }
}

TEST_F(FaultTest, PowerCutKeepsWhatWasSyncedBeforeIt) {
    TXFile file;
    ASSERT_NE(0, file.open(path("log").c_str(), kWriteTruncate));
    // Injected after the open, so the calls counted are write, sync and the second write, which is
    // the one cut.
    host_sim::injectFileFault(path(""), 3, host_sim::FileFault::PowerCut);
    ASSERT_EQ(6, file.write("synced", 6));
    ASSERT_TRUE(file.sync());
    EXPECT_EQ(-1, file.write(" lost", 5));
    host_sim::restorePower();
    EXPECT_EQ("synced", read("log"));
}

TEST_F(FaultTest, KillEndsTheProcessAtTheChosenCall) {
    // Runs the block in a child process, so the kill does not end the test run. Call 3 is the
    // sync, before the rename, so no target can appear. The _exit(0) is reached only if the kill
    // did not happen, and the signal check then fails.
    EXPECT_EXIT(
        {
            host_sim::injectFileFault(path(""), 3, host_sim::FileFault::Kill);
            int nErr = 0;
            atomicWrite(path("tmp"), path("target"), "new", &nErr);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_FALSE(exists("target"));
}

}  // namespace
