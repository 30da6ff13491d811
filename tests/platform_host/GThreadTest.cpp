/*
 * Checks the life of a GThread: start, stop, restart, destruction, a stop from inside its own
 * body, and a missing body. The body runs over and over on the worker while the test thread
 * watches atomic counters. Equal counts of entered and finished calls after a stop show that it
 * waited for the body, and the hook counters show one start and one stop for each run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "GThread.h"

namespace {

// A body whose side effect takes a while, so that a stop that does not wait
// for the body's end would see it half done.
struct Counters {
    // Atomic because the worker writes these while the test thread reads them.
    std::atomic<int> nEntered{0};
    std::atomic<int> nFinished{0};
    std::atomic<int> nStarts{0};
    std::atomic<int> nStops{0};

    void body() {
        ++nEntered;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++nFinished;
    }
    // Counts turns since the object was made, not since the last start. It spins without a time
    // limit, so call it only after a successful start().
    void waitForTurns(int p_nTurns) const {
        while (nFinished < p_nTurns) std::this_thread::yield();
    }
};

class GThreadTest : public ::testing::Test {
  protected:
    // Declared before the thread, whose callbacks use it, so it is destroyed after the thread.
    Counters c;
    GThread objThread{[this] { c.body(); }, "Worker", [this] { ++c.nStarts; },
                      [this] { ++c.nStops; }};
};

TEST_F(GThreadTest, StopReturnsAfterTheBodyHasEnded) {
    ASSERT_TRUE(objThread.start());
    EXPECT_TRUE(objThread.isRunning());
    c.waitForTurns(3);
    EXPECT_TRUE(objThread.stop());
    EXPECT_FALSE(objThread.isRunning());
    EXPECT_EQ(c.nEntered.load(), c.nFinished.load()) << "stop returned inside a body call";
    EXPECT_EQ(1, c.nStarts.load());
    EXPECT_EQ(1, c.nStops.load());
}

TEST_F(GThreadTest, StopOnAThreadThatNeverRanSucceeds) {
    EXPECT_TRUE(objThread.stop());
    EXPECT_TRUE(objThread.stop());
    EXPECT_EQ(0, c.nStarts.load());
    EXPECT_EQ(0, c.nStops.load());
}

TEST_F(GThreadTest, CanBeStartedAgainAfterAStop) {
    ASSERT_TRUE(objThread.start());
    EXPECT_FALSE(objThread.start()) << "started twice while running";
    c.waitForTurns(1);
    ASSERT_TRUE(objThread.stop());
    // Turns of the first run stay in the counter, so the second run is proved by waiting for one
    // more than this.
    const int nFirstRun = c.nFinished;
    ASSERT_TRUE(objThread.start());
    c.waitForTurns(nFirstRun + 1);
    ASSERT_TRUE(objThread.stop());
    EXPECT_EQ(2, c.nStarts.load());
    EXPECT_EQ(2, c.nStops.load());
    EXPECT_EQ("Worker", objThread.name());
}

TEST(GThreadLifeTest, DestructionStopsARunningThread) {
    Counters c;
    {
        GThread objThread([&] { c.body(); }, "Worker", GThread::emptyFun, [&] { ++c.nStops; });
        ASSERT_TRUE(objThread.start());
        c.waitForTurns(1);
    }
    EXPECT_EQ(1, c.nStops.load());
    EXPECT_EQ(c.nEntered.load(), c.nFinished.load());
}

TEST(GThreadLifeTest, BodyStoppingItsOwnThreadEndsTheLoop) {
    std::atomic<int> nTurns{0};
    // -1 means the body has not called stop() yet; the bool result then makes it 0 or 1.
    std::atomic<int> nSelfStop{-1};
    GThread* pThread = nullptr;
    GThread objThread(
        [&] {
            if (++nTurns == 2) nSelfStop = pThread->stop();
        },
        "Self", GThread::emptyFun, GThread::emptyFun);
    // Set before start(), so the body never sees the null pointer.
    pThread = &objThread;
    ASSERT_TRUE(objThread.start());
    while (nSelfStop < 0) std::this_thread::yield();
    EXPECT_EQ(0, nSelfStop.load()) << "a thread cannot wait for itself";
    EXPECT_TRUE(objThread.stop());
    // The refused stop on turn 2 still ended the loop; otherwise more turns would have been
    // counted.
    EXPECT_EQ(2, nTurns.load());
}

TEST(GThreadLifeTest, ThreadWithoutBodyDoesNotStart) {
    GThread objThread(nullptr, "Empty", GThread::emptyFun, GThread::emptyFun);
    EXPECT_FALSE(objThread.start());
    EXPECT_FALSE(objThread.isRunning());
    EXPECT_TRUE(objThread.stop());
}

}  // namespace
