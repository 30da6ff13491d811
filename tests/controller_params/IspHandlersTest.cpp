// The general handlers and the direct ISP queries.
#include <gtest/gtest.h>

#include <string>

#include "ParamsFixture.h"

namespace {

using IspHandlersTest = ParamsTest;

// Exercises the handlers that forward one word to the ISP, and the queries that read from it
// directly. The simulated ISP supplies values, refusals and the list of calls, while captured
// standard output shows the debug reports. doIaCmd is expected to forward and return the ISP's
// result; doIaCmd_User does the same unless the controller is in one of four busy states. The
// remaining tests fix what the execution status and camera version queries leave in the caller's
// variable on success and on failure.
TEST_F(IspHandlersTest, PassesThroughAndReturnsTheIspResult) {
    u32 nValue = 51;
    EXPECT_EQ(ctrl.doIaCmd(34, IA_CMD_OPT_SET, &nValue), SNS_SUCCESS);
    EXPECT_EQ(isp_sim::value(34), 51u);
    isp_sim::failCommand(34, IA_CMD_OPT_SET, -9);
    EXPECT_EQ(ctrl.doIaCmd(34, IA_CMD_OPT_SET, &nValue), -9);
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 34/0 51)(isp 34/0 51)");
}

// The same word is printed twice: 0 as the caller passed it, then 77 as the ISP filled it in. A
// GET makes the difference visible.
TEST_F(IspHandlersTest, ReportsTheWordBeforeAndAfterTheCall) {
    root->setDebugSign("7\n");
    isp_sim::setValue(34, 77);
    u32 nValue = 0;
    std::string strOut = stdoutOf([&] { ctrl.doIaCmd(34, IA_CMD_OPT_GET, &nValue); });
    EXPECT_EQ(nValue, 77u);
    size_t nBegin =
        strOut.find("====================== cmd:34 dir:1 val:0 =====================begin\n");
    size_t nEnd =
        strOut.find("====================== cmd:34 dir:1 val:77 =====================end\n");
    // Both positions must exist before they are compared; npos is the largest size_t, so a missing
    // end line would otherwise pass as coming later.
    ASSERT_NE(nBegin, std::string::npos) << strOut;
    ASSERT_NE(nEnd, std::string::npos) << strOut;
    EXPECT_LT(nBegin, nEnd);
    EXPECT_TRUE(contains(strOut, "[sensor dbg] file:ISensorController.cpp fun:doIaCmd line:"));
}

// The failed check prints its text and returns -1 without ending the process. The empty call list
// shows that the null pointer never got as far as the ISP.
TEST_F(IspHandlersTest, MissingValueIsRefusedWithoutAnIspCall) {
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.doIaCmd(34, IA_CMD_OPT_SET, nullptr), -1); });
    EXPECT_TRUE(contains(strOut, "NULL != p_pVal   ~~~Assertion failed.\n")) << strOut;
    EXPECT_TRUE(isp_sim::calls().empty());
}

// Shared by the two one-shot suites below. The name also becomes part of the generated test name,
// so it may hold just letters, digits and underscores.
struct BusyCase {
    const char* name;
    u32 flag;
};

std::ostream& operator<<(std::ostream& os, const BusyCase& c) { return os << c.name; }

class OneShotHeldBackTest : public ParamsTest, public ::testing::WithParamInterface<BusyCase> {};

// While busy, a one-shot command is dropped but answered with SNS_SUCCESS, so the caller goes on
// as if it had run. Changing that answer would also change what setParameters stores.
TEST_P(OneShotHeldBackTest, MakesNoIspCallAndCountsAsApplied) {
    const BusyCase& c = GetParam();
    root->setDebugSign("7\n");
    peer.setFlags(c.flag);
    isp_sim::failCommand(1569, -1, -1);
    u32 nValue = 1;
    std::string strOut = stdoutOf(
        [&] { EXPECT_EQ(ctrl.doIaCmd_User(1569, IA_CMD_OPT_SET, &nValue), SNS_SUCCESS) << c; });
    EXPECT_TRUE(contains(strOut, "ignored auto focus once !!!\n")) << c << "\n" << strOut;

    // Through application the pair is stored in the scheme, as if it had been applied.
    KeyVal stPair{1569, 1};
    EXPECT_EQ(ctrl.setParameters(&stPair, 1, true), SNS_SUCCESS) << c;
    EXPECT_EQ(stored(0, 1569), 1u) << c;
    EXPECT_TRUE(isp_sim::calls().empty()) << c << " " << describeCalls(isp_sim::calls());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, OneShotHeldBackTest,
    ::testing::Values(BusyCase{"initing", ISensorController::initing_flag},
                      BusyCase{"resetting", ISensorController::resetting_flag},
                      BusyCase{"restoring", ISensorController::restoring_flag},
                      BusyCase{"switching", ISensorController::switching_flag}),
    [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

class OneShotPassedTest : public ParamsTest, public ::testing::WithParamInterface<BusyCase> {};

// The counterpart of the suite above: with no flag, or with just inited_flag, the command goes out
// and the ISP's -3 comes back as it is. The refused call is recorded too, hence two entries.
TEST_P(OneShotPassedTest, GoesToTheIspWithItsResult) {
    const BusyCase& c = GetParam();
    peer.setFlags(c.flag);
    u32 nValue = 1;
    EXPECT_EQ(ctrl.doIaCmd_User(1569, IA_CMD_OPT_SET, &nValue), SNS_SUCCESS) << c;
    isp_sim::failCommand(1569, IA_CMD_OPT_SET, -3);
    EXPECT_EQ(ctrl.doIaCmd_User(1569, IA_CMD_OPT_SET, &nValue), -3) << c;
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 1569/0 1)(isp 1569/0 1)") << c;
}

INSTANTIATE_TEST_SUITE_P(Flags, OneShotPassedTest,
                         ::testing::Values(BusyCase{"none", 0},
                                           BusyCase{"inited", ISensorController::inited_flag}),
                         [](const ::testing::TestParamInfo<BusyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(IspHandlersTest, ExecStatusIsReadFromTheIsp) {
    root->setDebugSign("7\n");
    isp_sim::setExecStatus(1569, 3);
    int nStatus = -1;
    // The report prints the command in hexadecimal: 1569 is 0x621. In the call list the same query
    // appears as option 4.
    std::string strOut = stdoutOf([&] { EXPECT_TRUE(ctrl.getCmdExecStatus(1569, nStatus)); });
    EXPECT_EQ(nStatus, 3);
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 1569/4 3)");
    EXPECT_TRUE(contains(strOut,
                         "=================  get exec status cmd(0x621)       value(3)   "
                         "======================\n"))
        << strOut;

    isp_sim::failCommand(1569, IA_CMD_OPT_GET_EXEC_STATUS, -2);
    // Differs from the 3 read before, so an unwanted write on failure can be seen.
    nStatus = 8;
    EXPECT_FALSE(ctrl.getCmdExecStatus(1569, nStatus));
    EXPECT_EQ(nStatus, 8) << "the status is as the library left it";

    // A library that writes a status and still fails hands that status back.
    isp_sim::failCommandLeaving(1569, IA_CMD_OPT_GET_EXEC_STATUS, -2, 6);
    EXPECT_FALSE(ctrl.getCmdExecStatus(1569, nStatus));
    EXPECT_EQ(nStatus, 6) << "the status is as the library left it";
}

// The text the simulated ISP holds and what the caller should get from it. At most 49 characters
// come through, so 60 letters are expected back as 49.
struct VersionCase {
    const char* name;
    std::string ispText;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const VersionCase& c) { return os << c.name; }

class CameraVersionTest : public ParamsTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(CameraVersionTest, ReadsTheTextUpToItsEnd) {
    const VersionCase& c = GetParam();
    isp_sim::setVersionText(c.ispText);
    // Starts non-empty so that the empty case proves the old text is replaced and not just left in
    // place or added to.
    std::string strVersion = "old";
    EXPECT_TRUE(ctrl.getCameraVerInf(strVersion)) << c;
    EXPECT_EQ(strVersion, c.expected) << c;
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 2496/1)") << c;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CameraVersionTest,
    ::testing::Values(VersionCase{"usual", "IPC V2.3.1", "IPC V2.3.1"},
                      VersionCase{"empty", "", ""},
                      VersionCase{"longest", std::string(49, 'v'), std::string(49, 'v')},
                      VersionCase{"cut", std::string(60, 'w'), std::string(49, 'w')}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// On failure the caller's string is not cleared, so it still holds whatever it held before; just
// the bool tells that it is stale.
TEST_F(IspHandlersTest, CameraVersionFailureKeepsTheText) {
    isp_sim::failCommand(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, -1);
    std::string strVersion = "kept";
    EXPECT_FALSE(ctrl.getCameraVerInf(strVersion));
    EXPECT_EQ(strVersion, "kept");
}

}  // namespace
