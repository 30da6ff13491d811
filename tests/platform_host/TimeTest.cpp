#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "GThread.h"
#include "HostTest.h"
#include "TalvexTime.h"

namespace {

using TimeTest = HostTest;

TEST_F(TimeTest, SetClockGivesThatTimeOfDayOnAFixedDate) {
    host_sim::setClock(8, 30, 15);
    // The second read shows that a set clock stands still, down to the millisecond.
    for (int i = 0; i < 2; ++i) {
        const DeviceTime t = TXDeviceTime::getCurrentTime();
        EXPECT_EQ(8, t.hour);
        EXPECT_EQ(30, t.minute);
        EXPECT_EQ(15, t.second);
        EXPECT_EQ(0, t.millisecond);
        EXPECT_EQ(2024, t.year);
        EXPECT_EQ(1, t.month);
        EXPECT_EQ(1, t.day);
        EXPECT_EQ(1, t.weekday) << "2024-01-01 is a Monday";
    }
    host_sim::setClock(23, 59);
    EXPECT_EQ(23, TXDeviceTime::getCurrentTime().hour);
    EXPECT_EQ(0, TXDeviceTime::getCurrentTime().second);
}

TEST_F(TimeTest, RealClockGivesAPlausibleLocalTime) {
    host_sim::setClock(3, 4);
    host_sim::useRealClock();
    const DeviceTime t = TXDeviceTime::getCurrentTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12) << t.month;
    EXPECT_TRUE(t.day >= 1 && t.day <= 31) << t.day;
    EXPECT_LE(t.weekday, 6);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    EXPECT_LE(t.second, 60);
    EXPECT_LE(t.millisecond, 999);
}

TEST_F(TimeTest, ScaleZeroMakesWaitsInstantAndCountsThem) {
    host_sim::setTimeScale(0);
    // At full scale this span would stall the test.
    TalvexTime::wait(TalvexTime(3600, 0));
    TalvexTime::wait(TalvexTime(0, 500000));
    EXPECT_EQ(2u, host_sim::waitCount());
    host_sim::reset();
    EXPECT_EQ(0u, host_sim::waitCount());
}

TEST_F(TimeTest, NonPositiveSpansReturnAtOnceAtFullScale) {
    TalvexTime::wait(TalvexTime(-3600, 0));
    TalvexTime::wait(TalvexTime(0, 0));
    // A span with nothing to wait for still counts as a wait.
    EXPECT_EQ(2u, host_sim::waitCount());
}

TEST_F(TimeTest, WaitsFromSeveralThreadsAreAllCounted) {
    host_sim::setTimeScale(0);
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < 4; ++t)
        vecThreads.emplace_back([] {
            for (int i = 0; i < 100; ++i) TalvexTime::wait(TalvexTime(1, 0));
        });
    for (std::thread& th : vecThreads) th.join();
    // 4 threads times 100 waits; an unguarded counter could lose increments and end lower.
    EXPECT_EQ(400u, host_sim::waitCount());
}

// A body that sleeps an hour per call, and counts the sleeps that ended.
class HourSleeper {
  public:
    HourSleeper()
        : m_objThread([this] { sleepOnce(); }, "HourSleeper", GThread::emptyFun,
                      GThread::emptyFun) {}
    GThread& thread() { return m_objThread; }
    int ended() const { return m_nEnded.load(); }
    bool asleep() const { return m_bAsleep.load(); }

  private:
    void sleepOnce() {
        m_bAsleep = true;
        TalvexTime::wait(TalvexTime(3600, 0));
        ++m_nEnded;
    }
    std::atomic<int> m_nEnded{0};
    std::atomic<bool> m_bAsleep{false};
    GThread m_objThread;
};

void waitUntilAsleep(const HourSleeper& p_objSleeper) {
    while (!p_objSleeper.asleep()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The platform test's timeout turns a wait that goes on sleeping into a failure.
TEST_F(TimeTest, WaitUnderWayEndsAtItsThreadsStopAndAtANewScale) {
    HourSleeper objStopped;
    ASSERT_TRUE(objStopped.thread().start());
    waitUntilAsleep(objStopped);
    EXPECT_TRUE(objStopped.thread().stop());
    EXPECT_EQ(1, objStopped.ended());

    HourSleeper objScaled;
    ASSERT_TRUE(objScaled.thread().start());
    waitUntilAsleep(objScaled);
    host_sim::setTimeScale(0);
    while (objScaled.ended() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(objScaled.thread().stop());
}

// Every wait shares one condition: another thread's stop, or a scale set to
// what it was, must not cut a wait short.
TEST_F(TimeTest, WaitKeepsSleepingThroughOthersWakeUps) {
    HourSleeper objSleeper;
    HourSleeper objOther;
    ASSERT_TRUE(objSleeper.thread().start());
    ASSERT_TRUE(objOther.thread().start());
    waitUntilAsleep(objSleeper);
    waitUntilAsleep(objOther);
    EXPECT_TRUE(objOther.thread().stop());
    host_sim::setTimeScale(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, objSleeper.ended());
    EXPECT_TRUE(objSleeper.thread().stop());
}

}  // namespace
