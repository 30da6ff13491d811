// The call log is a ring: a long run keeps only the newest calls, and a reader
// takes them without losing one between reading and emptying.
#include <atomic>
#include <thread>

#include "IspTest.h"

namespace {

using IspCallLogTest = IspTest;

std::vector<uint32_t> loggedValues(const std::vector<isp_sim::Call>& p_vecCalls) {
    std::vector<uint32_t> vecValues;
    for (const isp_sim::Call& stCall : p_vecCalls) vecValues.push_back(stCall.words.at(0));
    return vecValues;
}

TEST_F(IspCallLogTest, KeepsTheNewestCallsAndCountsTheDropped) {
    isp_sim::setCallLogLimit(3);
    for (uint32_t v = 1; v <= 5; ++v) set(34, v);
    EXPECT_EQ(loggedValues(isp_sim::calls()), (std::vector<uint32_t>{3, 4, 5}));

    uint64_t nDropped = 99;
    EXPECT_EQ(loggedValues(isp_sim::takeCalls(&nDropped)), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(nDropped, 2u);
    EXPECT_TRUE(isp_sim::calls().empty());

    set(34, 6);
    EXPECT_EQ(loggedValues(isp_sim::takeCalls(&nDropped)), (std::vector<uint32_t>{6}));
    EXPECT_EQ(nDropped, 0u) << "the count starts again once the log is emptied";
}

TEST_F(IspCallLogTest, LoweringTheLimitDropsTheOldestAtOnce) {
    for (uint32_t v = 1; v <= 4; ++v) set(34, v);
    isp_sim::setCallLogLimit(0);  // taken as 1: a log that keeps nothing tells nothing
    EXPECT_EQ(loggedValues(isp_sim::calls()), (std::vector<uint32_t>{4}));
    isp_sim::reset();
    for (uint32_t v = 1; v <= 4; ++v) set(34, v);
    EXPECT_EQ(isp_sim::calls().size(), 4u) << "reset() puts the default limit back";
}

TEST_F(IspCallLogTest, TakingWhileCallsArriveLosesNone) {
    const uint32_t kCalls = 20000;
    isp_sim::setCallLogLimit(kCalls);  // room for all: only a take may lose a call
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        for (uint32_t v = 0; v < kCalls; ++v) set(34, v);
        bDone = true;
    });
    std::vector<uint32_t> vecSeen;
    for (bool bLast = false; !bLast;) {
        bLast = bDone;
        for (uint32_t v : loggedValues(isp_sim::takeCalls())) vecSeen.push_back(v);
    }
    writer.join();
    ASSERT_EQ(vecSeen.size(), kCalls);
    for (uint32_t v = 0; v < kCalls; ++v) ASSERT_EQ(vecSeen[v], v);
}

}  // namespace
