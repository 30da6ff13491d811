// The event hub's backlog: what a stream that fell behind, or a bad name, gets.
#include "EventHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

TEST(EventHubTest, AReaderBehindTheBacklogIsToldItMissedEvents) {
    EventHub objHub;
    uint64_t nSeen = objHub.last();
    // The events carry i from 0 to kBacklog + 9, ten more than the backlog keeps, so those with 0
    // to 9 are gone and 10 is the oldest one left.
    for (size_t i = 0; i < EventHub::kBacklog + 10; ++i) objHub.publish("n", {{"i", i}});
    const std::string strText = objHub.next(nSeen, milliseconds(0));
    EXPECT_EQ(0u, strText.find("event: missed\n")) << strText.substr(0, 80);
    EXPECT_EQ(std::string::npos, strText.find("{\"i\":9}"));
    EXPECT_NE(std::string::npos, strText.find("{\"i\":10}"));
    // next() moved nSeen up to the newest event, so a second call with no wait has nothing to
    // give.
    EXPECT_EQ(objHub.last(), nSeen);
    EXPECT_EQ("", objHub.next(nSeen, milliseconds(0)));
}

TEST(EventHubTest, ALineBreakInANameCannotStartAnotherEvent) {
    EventHub objHub;
    uint64_t nSeen = 0;
    // Each line break character in the name comes out as one underscore, so the three in a row
    // give three, while the break inside the data is kept as a JSON escape.
    objHub.publish("mode\ndata: x\r\n\nevent: reset", {{"line", "a\nb"}});
    EXPECT_EQ("id: 1\nevent: mode_data: x___event: reset\ndata: {\"line\":\"a\\nb\"}\n\n",
              objHub.next(nSeen, milliseconds(0)));
}

TEST(EventHubTest, WakeEndsAWaitWithNothing) {
    EventHub objHub;
    uint64_t nSeen = 0;
    std::atomic<bool> bDone{false};
    // A wake before the wait began is not for it: wake until it ends.
    std::thread objWaker([&] {
        while (!bDone) {
            objHub.wake();
            std::this_thread::sleep_for(milliseconds(5));
        }
    });
    // Far longer than any test runs: only a wake can end it.
    EXPECT_EQ("", objHub.next(nSeen, std::chrono::hours(1)));
    // Set before the join, or the waker's loop would never end.
    bDone = true;
    objWaker.join();
}

TEST(EventHubTest, ReadersGetEveryEventOfConcurrentPublishersInOneOrder) {
    constexpr int kPublishers = 4, kEach = 50;  // within the backlog: nothing is missed
    EventHub objHub;
    std::vector<std::string> vecSeen(2);
    std::vector<std::thread> vecThreads;
    for (std::string& strSeen : vecSeen)
        vecThreads.emplace_back([&objHub, &strSeen] {
            // Each reader keeps its own place and stops once it has event 200, from 4 publishers
            // with 50 events each.
            uint64_t nSeen = 0;
            while (nSeen < kPublishers * kEach) strSeen += objHub.next(nSeen, milliseconds(100));
        });
    for (int p = 0; p < kPublishers; ++p)
        vecThreads.emplace_back([&objHub, p] {
            for (int i = 0; i < kEach; ++i) objHub.publish("n", {{"from", p}, {"i", i}});
        });
    for (std::thread& objThread : vecThreads) objThread.join();
    EXPECT_EQ(vecSeen[0], vecSeen[1]);
    EXPECT_EQ(std::string::npos, vecSeen[0].find("missed"));
    size_t nAt = 0;
    for (int n = 1; n <= kPublishers * kEach; ++n) {
        // The search goes on from the previous match, so the ids must rise in order; the line
        // break after the number keeps 1 from matching 10.
        nAt = vecSeen[0].find("id: " + std::to_string(n) + "\n", nAt);
        ASSERT_NE(std::string::npos, nAt) << "event " << n;
    }
}

}  // namespace
