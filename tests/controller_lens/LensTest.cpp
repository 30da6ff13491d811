// Lens and PTZ operations: their ISP calls, the zoom ratio and failures.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "ISensorController.h"
#include "SensorTest.h"
#include "isp_sim.h"

namespace {

// Checks the controller's direct lens calls against a simulated ISP, which records the commands it
// gets and can be told to refuse one. Parameterised suites cover operations that send one word,
// operations that set a mode and then step, and the zoom position's conversion to a ratio. Each
// case runs its operation on the fixture's own controller, then compares the recorded calls as
// text or checks the returned bool. Preset values and refusals have to be in place before the
// operation that should meet them. The plain tests cover the focus reads, a step during a scheme
// switch and the stored focus mode.
class LensTest : public SensorTest {
  protected:
    ISensorController ctrl;
};

// Flattens the recorded calls into one string, so a single comparison covers number, order, option
// and words. A zoomIn gives "(1569,0,1)": command, option, then each word; no calls give an empty
// string.
std::string describe(const std::vector<isp_sim::Call>& calls) {
    std::string text;
    for (const isp_sim::Call& c : calls) {
        text += "(" + std::to_string(c.cmd) + "," + std::to_string(c.opt);
        for (uint32_t w : c.words) text += "," + std::to_string(w);
        text += ")";
    }
    return text;
}

// Operations that send one word.
struct SendCase {
    const char* name;
    std::function<bool(ISensorController&)> op;
    uint32_t cmd, word;
};

// Prints just the name, since the std::function member has no printable form; failure messages use
// it.
std::ostream& operator<<(std::ostream& os, const SendCase& c) { return os << c.name; }

class LensSendTest : public LensTest, public ::testing::WithParamInterface<SendCase> {};

// The first run must leave exactly one recorded call; setFocusValue(300) has to read
// "(1552,0,300)". The second run checks just the returned bool.
TEST_P(LensSendTest, SendsOneWordAndReportsTheResult) {
    const SendCase& c = GetParam();
    EXPECT_TRUE(c.op(ctrl)) << c;
    EXPECT_EQ(describe(isp_sim::calls()),
              "(" + std::to_string(c.cmd) + ",0," + std::to_string(c.word) + ")")
        << c;

    // Armed after the call list is compared, because the second run goes to the same simulator and
    // may add to that list.
    isp_sim::failCommand(c.cmd, IA_CMD_OPT_SET, -1);
    EXPECT_FALSE(c.op(ctrl)) << c << ": a refused command gives false";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LensSendTest,
    ::testing::Values(
        SendCase{"setFocusMode", [](ISensorController& c) { return c.setFocusMode(2); }, 1536, 2},
        SendCase{"setFocusValue", [](ISensorController& c) { return c.setFocusValue(300); }, 1552,
                 300},
        SendCase{"setZoomValue", [](ISensorController& c) { return c.setZoomValue(20000); }, 1568,
                 20000},
        SendCase{"setPTZRunState", [](ISensorController& c) { return c.setPTZRunState(1); }, 1632,
                 1},
        SendCase{"zoomIn", [](ISensorController& c) { return c.zoomIn(); }, 1569, 1},
        SendCase{"zoomOut", [](ISensorController& c) { return c.zoomOut(); }, 1570, 1}));

// Mode first, then the step; a refused mode ends the operation.
struct TwoStepCase {
    const char* name;
    std::function<bool(ISensorController&)> op;
    // irisUp carries 16, 3 and 83: command 16 sets mode 3, then command 83 is sent with the word
    // 1.
    uint32_t modeCmd, mode, stepCmd;
};

std::ostream& operator<<(std::ostream& os, const TwoStepCase& c) { return os << c.name; }

class LensTwoStepTest : public LensTest, public ::testing::WithParamInterface<TwoStepCase> {};

// The expected text fixes the order as well as the content: focusNear must give
// "(1536,0,1)(1553,0,1)", so a step sent ahead of its mode fails.
TEST_P(LensTwoStepTest, SetsTheModeThenSteps) {
    const TwoStepCase& c = GetParam();
    EXPECT_TRUE(c.op(ctrl)) << c;
    std::string expected = "(" + std::to_string(c.modeCmd) + ",0," + std::to_string(c.mode) + ")(" +
                           std::to_string(c.stepCmd) + ",0,1)";
    EXPECT_EQ(describe(isp_sim::calls()), expected) << c;
}

// Stepping in the wrong mode is what this guards against. The loop looks for the step command
// alone and makes no demand on how the refused mode call is recorded.
TEST_P(LensTwoStepTest, RefusedModeSendsNoStep) {
    const TwoStepCase& c = GetParam();
    isp_sim::failCommand(c.modeCmd, IA_CMD_OPT_SET, -1);
    EXPECT_FALSE(c.op(ctrl)) << c;
    for (const isp_sim::Call& call : isp_sim::calls())
        EXPECT_NE(call.cmd, c.stepCmd) << c << ": step sent after a refused mode";
}

// The mode command is accepted here, so the false result can come from the step alone.
TEST_P(LensTwoStepTest, RefusedStepGivesFalse) {
    const TwoStepCase& c = GetParam();
    isp_sim::failCommand(c.stepCmd, IA_CMD_OPT_SET, -1);
    EXPECT_FALSE(c.op(ctrl)) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LensTwoStepTest,
    ::testing::Values(
        TwoStepCase{"irisUp", [](ISensorController& c) { return c.irisUp(); }, 16, 3, 83},
        TwoStepCase{"irisDown", [](ISensorController& c) { return c.irisDown(); }, 16, 3, 84},
        TwoStepCase{"focusNear", [](ISensorController& c) { return c.focusNear(); }, 1536, 1, 1553},
        TwoStepCase{"focusFar", [](ISensorController& c) { return c.focusFar(); }, 1536, 1, 1554}));

// One simulated lens position and the ratio expected for it. 20480 lies halfway between 16384 and
// 24576, and its ratio 1500 halfway between 1000 and 2000.
struct ZoomCase {
    uint32_t position;
    int ratio;  // kUnwritten: the ratio is left as it was
};

// Negative, so it can't be mistaken for one of the table's ratios; finding it afterwards means
// that nothing was written.
const int kUnwritten = -12345;

std::ostream& operator<<(std::ostream& os, const ZoomCase& c) {
    return os << "position " << c.position;
}

class ZoomRatioTest : public LensTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomRatioTest, RatioFollowsTheTable) {
    const ZoomCase& c = GetParam();
    isp_sim::setValue(IA_CMD_MZ_POSITION, c.position);
    int position = 0, ratio = kUnwritten;
    // True is expected for 31425 as well: the position was read, and a position past the last row
    // just leaves the ratio alone. A caller can't tell this case from the return value.
    EXPECT_TRUE(ctrl.getZoomValue(position, ratio)) << c;
    EXPECT_EQ((uint32_t)position, c.position) << c;
    EXPECT_EQ(ratio, c.ratio) << c;
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomRatioTest,
                         ::testing::Values(ZoomCase{16384, 1000}, ZoomCase{16385, 1001},
                                           ZoomCase{20480, 1500}, ZoomCase{24576, 2000},
                                           ZoomCase{24577, 2001}, ZoomCase{31424, 16000},
                                           ZoomCase{31425, kUnwritten}));

TEST_F(LensTest, ReadsGiveTheIspValues) {
    isp_sim::setValue(IA_CMD_AUTO_FOCUS_MODE, 2);
    isp_sim::setValue(IA_CMD_MF_POSITION, 777);
    int mode = 0, pos = 0;
    EXPECT_TRUE(ctrl.getFocusMode(mode));
    EXPECT_TRUE(ctrl.getFocusValue(pos));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(pos, 777);
}

// The three reads are refused under the GET option, the one they use. The ratio must keep its old
// value when there is no position to derive it from.
TEST_F(LensTest, FailedReadsGiveFalse) {
    isp_sim::failCommand(IA_CMD_MZ_POSITION, IA_CMD_OPT_GET, -1);
    isp_sim::failCommand(IA_CMD_AUTO_FOCUS_MODE, IA_CMD_OPT_GET, -1);
    isp_sim::failCommand(IA_CMD_MF_POSITION, IA_CMD_OPT_GET, -1);
    int value = 0, ratio = kUnwritten;
    EXPECT_FALSE(ctrl.getZoomValue(value, ratio));
    EXPECT_EQ(ratio, kUnwritten);
    EXPECT_FALSE(ctrl.getFocusMode(value));
    EXPECT_FALSE(ctrl.getFocusValue(value));
}

// Lens steps are the user's own actions: a running switch does not hold them back.
TEST_F(LensTest, ZoomStepReachesTheIspDuringASwitch) {
    // With either of these flags set, doIaCmd_User drops command 1569 and reports success, so a
    // zoomIn routed through that handler would leave the call list empty here.
    ISensorControllerPeer(ctrl).setFlags(ISensorController::switching_flag |
                                         ISensorController::initing_flag);
    EXPECT_TRUE(ctrl.zoomIn());
    EXPECT_EQ(describe(isp_sim::calls()), "(1569,0,1)");
}

TEST_F(LensTest, FocusModeLeavesTheStoredModeAlone) {
    g_stSysConf.nSchemeSum = 1;
    KeyVal rows[2][1] = {{{1536, 0}}, {{1536, 0}}};
    KeyVal* rowPtrs[2] = {rows[0], rows[1]};
    ISensorControllerPeer peer(ctrl);
    peer.rows() = rowPtrs;
    peer.keyValSum() = 1;
    // A new controller has -1 here, so a scheme must be chosen before getParameter has a row to
    // read.
    peer.curScheme() = 0;

    EXPECT_TRUE(ctrl.setFocusMode(2));
    // Starts at -1 so that the stored 0 is seen to have been read and not merely left over.
    int mode = -1;
    EXPECT_TRUE(ctrl.getParameter(KEY_AUTO_FOCUS_MODE, mode));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(isp_sim::value(IA_CMD_AUTO_FOCUS_MODE), 2u);

    // The rows live on this function's stack while ctrl belongs to the fixture and is destroyed
    // later, so the borrowed pointers must be taken back before the test returns.
    peer.rows() = nullptr;
    peer.keyValSum() = 0;
}

}  // namespace
