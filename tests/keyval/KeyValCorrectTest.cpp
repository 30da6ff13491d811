// Value correction: the ISP moves each listed dynamic parameter to a value it accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SensorKeyVal.h"
#include "SensorTest.h"
#include "isp_sim.h"

namespace {

// Runs keyval_correct against the simulated ISP and checks both the values left in the records and
// the commands sent. Each test sets the simulator's dynamic parameters first, then passes a small
// array. The helper here reduces the recorded calls to the corrections, in the order they were
// made, so that fetching the command list does not count.
std::vector<uint32_t> correctedCmds() {
    std::vector<uint32_t> cmds;
    for (const isp_sim::Call& call : isp_sim::calls())
        if (call.opt == IA_CMD_OPT_CORRECT_PARAM) cmds.push_back(call.cmd);
    return cmds;
}

class KeyValCorrectTest : public SensorTest {};

TEST_F(KeyValCorrectTest, ListedKeysTakeTheNearestValidValue) {
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}, {34, 0, {0, 8}}});
    // The array holds 34 before 2321, the reverse of the ISP's list, so the command order expected
    // below can only come from walking that list.
    KeyVal row[] = {{8000, 4}, {34, 7}, {2337, 3}, {2321, 4}};
    EXPECT_EQ(keyval_correct(row, 4), SNS_SUCCESS);
    EXPECT_EQ(row[3].value, 5u) << "2321: 4 lies nearest to 5";
    EXPECT_EQ(row[1].value, 8u) << "34: 7 lies nearest to 8";
    EXPECT_EQ(row[0].value, 4u);
    EXPECT_EQ(row[2].value, 3u) << "an unlisted key is left alone";
    EXPECT_EQ(correctedCmds(), (std::vector<uint32_t>{2321, 34})) << "in the ISP's list order";
}

TEST_F(KeyValCorrectTest, ListedKeyWithoutRecordIsSkipped) {
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}, {34, 0, {0, 8}}});
    // 2321 sits behind the count: it is not part of the array and must stay.
    KeyVal buf[] = {{34, 7}, {2321, 4}};
    EXPECT_EQ(keyval_correct(buf, 1), SNS_SUCCESS);
    EXPECT_EQ(buf[0].value, 8u);
    EXPECT_EQ(buf[1].value, 4u);
    EXPECT_EQ(correctedCmds(), (std::vector<uint32_t>{34}));
}

TEST_F(KeyValCorrectTest, CountAboveTheListIsCutTo16) {
    std::vector<isp_sim::DynamicParam> params;
    std::vector<KeyVal> row;
    // Commands 100 to 115 fill 16 entries and each has a record, so every entry in the list leads
    // to one correction.
    for (uint32_t cmd = 100; cmd < 116; ++cmd) {
        params.push_back({cmd, 0, {0, 2}});
        row.push_back({cmd, 1});
    }
    isp_sim::setDynamicParams(params);
    // The count now claims 40 commands where 16 are listed; the excess has to be cut, with a
    // warning.
    isp_sim::setDynamicCmdCount(40);
    root->setDebugSign("4\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(keyval_correct(row.data(), (u32)row.size()), SNS_SUCCESS);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(correctedCmds().size(), 16u);
    EXPECT_NE(out.find("[sensor warn]"), std::string::npos) << out;
}

TEST_F(KeyValCorrectTest, NullArrayReturnsAfterItsCheck) {
    // With 34 listed, the empty call log shows that the null check comes before any ISP call, not
    // that there was nothing to correct.
    isp_sim::setDynamicParams({{34, 0, {0, 8}}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(keyval_correct(nullptr, 3), SNS_SUCCESS);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("NULL != p_pKeyval   ~~~Assertion failed."), std::string::npos) << out;
    EXPECT_TRUE(isp_sim::calls().empty());
}

TEST_F(KeyValCorrectTest, IspFailuresLeaveValuesAndGoOn) {
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}, {34, 0, {0, 8}}});
    // The failure hits the first listed command, so the corrected 34 shows that the loop went on.
    isp_sim::failCommand(2321, IA_CMD_OPT_CORRECT_PARAM, -3);
    KeyVal row[] = {{2321, 4}, {34, 7}};
    EXPECT_EQ(keyval_correct(row, 2), SNS_SUCCESS);
    EXPECT_EQ(row[0].value, 4u);
    EXPECT_EQ(row[1].value, 8u) << "the next listed key is still corrected";

    // The log still holds the corrections of the first run, which would break the emptiness check
    // below.
    isp_sim::clearCalls();
    isp_sim::failCommand(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, -1);
    EXPECT_EQ(keyval_correct(row, 2), SNS_SUCCESS);
    EXPECT_TRUE(correctedCmds().empty()) << "no list, nothing corrected";
}

TEST_F(KeyValCorrectTest, NoDynamicParametersChangeNothing) {
    isp_sim::setDynamicParams({});
    KeyVal row[] = {{2321, 4}, {34, 7}};
    EXPECT_EQ(keyval_correct(row, 2), SNS_SUCCESS);
    EXPECT_EQ(row[0].value, 4u);
    EXPECT_EQ(row[1].value, 7u);
    EXPECT_TRUE(correctedCmds().empty());
}

}  // namespace
