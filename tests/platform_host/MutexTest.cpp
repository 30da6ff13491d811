/*
 * Checks the lock wrapper's exclusion between threads, its holder label and its scope guard. Lock,
 * TryLock and Unlock take the caller's file and line, and the mutex reports the holder's while it
 * is held. Tests that need a second contender start a thread and join it before reading the plain
 * variables it wrote.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TXMutex.h"

namespace {

TEST(TXMutexTest, IsNotRecursive) {
    TXMutex objMutex;
    objMutex.Lock(__FILE__, __LINE__);
    // Uses TryLock because a second Lock by the holder would hang the test.
    EXPECT_FALSE(objMutex.TryLock(__FILE__, __LINE__)) << "the holder got the lock twice";
    objMutex.Unlock(__FILE__, __LINE__);
    EXPECT_TRUE(objMutex.TryLock(__FILE__, __LINE__));
    objMutex.Unlock(__FILE__, __LINE__);
}

TEST(TXMutexTest, AnotherThreadWaitsForTheUnlock) {
    TXMutex objMutex;
    std::atomic<int> nPhase{0};
    std::atomic<bool> bTried{false};
    std::atomic<bool> bTryLockFailed{false};
    int nPhaseSeenByOther = -1;
    objMutex.Lock("holder.cpp", 1);
    std::thread other([&] {
        // Runs while the main thread still holds the lock: that thread waits for bTried before it
        // unlocks. Without the wait, this try could come after the unlock and succeed.
        bTryLockFailed = !objMutex.TryLock(__FILE__, __LINE__);
        bTried = true;
        objMutex.Lock(__FILE__, __LINE__);
        // Reads 1 if Lock really waited, since nPhase is set before the unlock. A lock granted
        // early could still see 0.
        nPhaseSeenByOther = nPhase;
        objMutex.Unlock(__FILE__, __LINE__);
    });
    while (!bTried) std::this_thread::yield();
    // Whatever the other thread does now happens before it holds the lock.
    nPhase = 1;
    objMutex.Unlock("holder.cpp", 2);
    other.join();
    EXPECT_TRUE(bTryLockFailed);
    EXPECT_EQ(1, nPhaseSeenByOther) << "the other thread held the lock before the unlock";
}

TEST(TXMutexTest, HolderIsLabelledWhileHeld) {
    TXMutex objMutex;
    objMutex.Lock("a.cpp", 7);
    EXPECT_STREQ("a.cpp", objMutex.holderFile());
    EXPECT_EQ(7, objMutex.holderLine());
    objMutex.Unlock("a.cpp", 8);
    EXPECT_EQ(nullptr, objMutex.holderFile());
    // TryLock must set the label as Lock does, and the unlock before it has cleared the old one.
    ASSERT_TRUE(objMutex.TryLock("b.cpp", 9));
    EXPECT_STREQ("b.cpp", objMutex.holderFile());
    objMutex.Unlock("b.cpp", 10);
}

TEST(TXMutexTest, GuardHoldsTheLockForItsScope) {
    TXMutex objMutex;
    auto otherThreadGetsIt = [&] {
        bool bGot = false;
        // The try needs its own thread, as the question is whether others are kept out. Joining at
        // once makes bGot ready to return.
        std::thread([&] {
            bGot = objMutex.TryLock(__FILE__, __LINE__);
            if (bGot) objMutex.Unlock(__FILE__, __LINE__);
        }).join();
        return bGot;
    };
    {
        TXMutexManager objGuard(objMutex, __FILE__, __LINE__);
        EXPECT_FALSE(otherThreadGetsIt());
    }
    EXPECT_TRUE(otherThreadGetsIt());
}

}  // namespace
