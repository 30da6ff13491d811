// Day/night handlers: whole records built from the applied value and the
// current scheme's siblings, and the day/night mode query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParamsFixture.h"

namespace {

// Covers handlers that must send a full day/night record although just one of its values is being
// applied. The fixture seeds scheme 0 with six distinct values, so a word taken from the wrong key
// is visible in the record. The cases then apply one value, through setParameters or by calling
// the handler, and compare the words that the simulated ISP received. Later tests change the
// current scheme, remove the sibling keys, or make the ISP refuse, where the threshold and time
// handlers differ while restoring.
class DayNightTest : public ParamsTest {
  protected:
    void SetUp() override {
        ParamsTest::SetUp();
        store(0, KEY_DTN_H, 18);
        store(0, KEY_DTN_M, 45);
        store(0, KEY_NTD_H, 6);
        store(0, KEY_NTD_M, 15);
        store(0, KEY_DTN_THR, 40);
        store(0, KEY_NTD_THR, 60);
    }
};

struct RecordCase {
    u32 key;
    u32 value;
    // Words in sending order: day-to-night hour and minute, then night-to-day hour and minute. A
    // threshold record has two words, day-to-night first.
    std::vector<u32> record;
};

std::ostream& operator<<(std::ostream& os, const RecordCase& c) {
    return os << "key " << c.key << " value " << c.value;
}

class DayNightRecordTest : public DayNightTest, public ::testing::WithParamInterface<RecordCase> {};

// Applying KEY_DTN_M with 30 replaces the seeded 45 and must send 18, 30, 6, 15 in one call. The
// command is the applied key itself, so the same four-word record can go out under any of the four
// time keys.
TEST_P(DayNightRecordTest, SendsTheWholeRecordUnderTheAppliedKey) {
    const RecordCase& c = GetParam();
    KeyVal stPair{c.key, c.value};
    EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS) << c;
    std::vector<isp_sim::Call> vecCalls = isp_sim::calls();
    // Must stop the test on a mismatch, since the lines below index the first call.
    ASSERT_EQ(vecCalls.size(), 1u) << c;
    EXPECT_EQ(vecCalls[0].cmd, c.key) << c;
    EXPECT_EQ(vecCalls[0].opt, IA_CMD_OPT_SET) << c;
    EXPECT_EQ(vecCalls[0].words, c.record) << c;
    EXPECT_EQ(isp_sim::record(c.key), c.record) << c;
    // Only the applied key's own value changes in the store.
    EXPECT_EQ(stored(0, c.key), c.value) << c;
}

INSTANTIATE_TEST_SUITE_P(Keys, DayNightRecordTest,
                         ::testing::Values(RecordCase{KEY_DTN_H, 20, {20, 45, 6, 15}},
                                           RecordCase{KEY_DTN_M, 30, {18, 30, 6, 15}},
                                           RecordCase{KEY_NTD_H, 7, {18, 45, 7, 15}},
                                           RecordCase{KEY_NTD_M, 5, {18, 45, 6, 5}},
                                           RecordCase{KEY_DTN_THR, 50, {50, 60}},
                                           RecordCase{KEY_NTD_THR, 20, {40, 20}}));

// Scheme 0 keeps 18 and 15 for the first and last words while scheme 1 gives 21 and 0, so a value
// leaking from scheme 0 would show in the record.
TEST_F(DayNightTest, SiblingsComeFromTheCurrentSchemeOnly) {
    store(1, KEY_DTN_H, 21);
    store(1, KEY_NTD_THR, 70);
    peer.curScheme() = 1;
    u32 nMinute = 30;
    EXPECT_EQ(ctrl.doDNTime(KEY_DTN_M, IA_CMD_OPT_SET, &nMinute), SNS_SUCCESS);
    EXPECT_EQ(isp_sim::record(KEY_DTN_M), (std::vector<u32>{21, 30, 6, 0}));
    u32 nThr = 35;
    EXPECT_EQ(ctrl.doDNThr(KEY_DTN_THR, IA_CMD_OPT_SET, &nThr), SNS_SUCCESS);
    EXPECT_EQ(isp_sim::record(KEY_DTN_THR), (std::vector<u32>{35, 70}));
}

// The report must show the record as sent: the applied 30 and 20 stand beside the stored siblings
// 18, 6, 15 and 40.
TEST_F(DayNightTest, ReportsTheRecords) {
    root->setDebugSign("7\n");
    u32 nMinute = 30;
    u32 nThr = 20;
    std::string strOut = stdoutOf([&] {
        ctrl.doDNTime(KEY_DTN_M, IA_CMD_OPT_SET, &nMinute);
        ctrl.doDNThr(KEY_NTD_THR, IA_CMD_OPT_SET, &nThr);
    });
    EXPECT_TRUE(
        contains(strOut,
                 "\33[0m\33[0mm_nCurScheme(0) dn_time_st.d2n_hour(18) dn_time_st.d2n_min(30) "
                 "dn_time_st.n2d_hour(6) dn_time_st.n2d_min(15) \n\33[0m"))
        << strOut;
    EXPECT_TRUE(contains(strOut,
                         "\33[0m\33[0mm_nCurScheme(0) dn_thr_st.d2n_thr(40) "
                         "dn_thr_st.n2d_thr(20)\n\33[0m"))
        << strOut;
}

// A scheme without the sibling keys, or no scheme at all, sends zeros, never garbage.
TEST_F(DayNightTest, MissingSiblingsAreZero) {
    const int kSchemes[] = {0, -1};
    for (int nScheme : kSchemes) {
        // These rows hold none of the six day/night keys. They are set again on each pass, and the
        // simulator is reset, so the second pass starts from the same state.
        setRows({{8000, 1}, {8001, 0}, {8002, 0}, {8003, 23}, {8004, 59}, {34, 50}});
        peer.curScheme() = nScheme;
        isp_sim::reset();
        u32 nMinute = 30;
        u32 nThr = 20;
        // The key decides the word's place: applied under KEY_NTD_H, the 30 lands in the third
        // word, whatever the variable is called.
        EXPECT_EQ(ctrl.doDNTime(KEY_NTD_H, IA_CMD_OPT_SET, &nMinute), SNS_SUCCESS);
        EXPECT_EQ(ctrl.doDNThr(KEY_NTD_THR, IA_CMD_OPT_SET, &nThr), SNS_SUCCESS);
        EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 151/0 0 0 30 0)(isp 146/0 0 20)")
            << "scheme " << nScheme;
    }
}

// Shows the refusal at two levels. The handler passes on the ISP's -2, while setParameters answers
// with the negated key and leaves the stored 60 alone. With restoring_flag set, both report
// success and 20 is stored even though the ISP still refuses.
TEST_F(DayNightTest, RejectedThresholdFailsThePairExceptWhileRestoring) {
    isp_sim::failCommand(KEY_NTD_THR, IA_CMD_OPT_SET, -2);
    u32 nThr = 20;
    EXPECT_EQ(ctrl.doDNThr(KEY_NTD_THR, IA_CMD_OPT_SET, &nThr), -2);
    KeyVal stPair{KEY_NTD_THR, 20};
    EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), -(int)KEY_NTD_THR);
    EXPECT_EQ(stored(0, KEY_NTD_THR), 60u);

    peer.setFlags(ISensorController::restoring_flag);
    EXPECT_EQ(ctrl.doDNThr(KEY_NTD_THR, IA_CMD_OPT_SET, &nThr), SNS_SUCCESS);
    EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS);
    EXPECT_EQ(stored(0, KEY_NTD_THR), 20u) << "counted as applied and stored";
}

// Unlike the threshold handler, the time handler does not hide a refusal during a restore; the
// ISP's -2 comes straight back.
TEST_F(DayNightTest, RejectedTimeFailsThePairEvenWhileRestoring) {
    isp_sim::failCommand(KEY_DTN_H, IA_CMD_OPT_SET, -2);
    peer.setFlags(ISensorController::restoring_flag);
    u32 nHour = 19;
    EXPECT_EQ(ctrl.doDNTime(KEY_DTN_H, IA_CMD_OPT_SET, &nHour), -2);
}

TEST_F(DayNightTest, DayNightModeComesFromTheIsp) {
    isp_sim::setDnMode(2);
    int nMode = -1;
    EXPECT_TRUE(ctrl.getDNMode(nMode));
    EXPECT_EQ(nMode, 2);
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 153/1 2)");

    // The refusal is armed for the GET option, the one the query used in the call recorded above
    // as 153/1.
    isp_sim::failCommand(IA_CMD_DN_MODE_STATUS, IA_CMD_OPT_GET, -1);
    EXPECT_FALSE(ctrl.getDNMode(nMode));
}

}  // namespace
