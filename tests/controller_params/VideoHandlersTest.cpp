// Handlers that tell both the ISP and the video module: order, values, results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParamsFixture.h"

namespace {

// One direct call of a handler, past setParameters. `storedPairs` are laid over row 0 beforehand,
// and `events` is the full merged list of what the video module and the ISP were told, so a
// missing, extra or misplaced message fails the case.
struct OrderCase {
    const char* name;
    SensorCmdFunc handler;
    u32 cmd;
    u32 value;
    std::vector<KeyVal> storedPairs;
    int ispFailure;   // 0: the ISP accepts
    int videoResult;  // what the video module answers
    std::vector<std::string> events;
    int result;
    const char* check;  // expression of the failed check, "" for none
};

std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.name; }

class VideoOrderTest : public ParamsTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(VideoOrderTest, TellsBothSidesInOrder) {
    const OrderCase& c = GetParam();
    // doMirror and doBeaway read each other's value from the scheme in force, so the sibling has
    // to be in row 0 before the handler runs. Keys not listed keep the 0 that SetUp gave them.
    for (const KeyVal& stPair : c.storedPairs) store(0, stPair.key, stPair.value);
    if (c.ispFailure) isp_sim::failCommand(c.cmd, IA_CMD_OPT_SET, c.ispFailure);
    videoResult = c.videoResult;
    attachVideo();
    // The handler gets a pointer to this copy. In MirrorSwapped a 2 goes out for a given 1, yet
    // the variable must still read 1 afterwards, because the handler swaps a value of its own and
    // not the caller's.
    u32 nValue = c.value;
    int nRet = 0;
    std::string strOut =
        stdoutOf([&] { nRet = (ctrl.*c.handler)(c.cmd, IA_CMD_OPT_SET, &nValue); });

    EXPECT_EQ(log.events(), c.events) << c;
    EXPECT_EQ(nRet, c.result) << c;
    EXPECT_EQ(nValue, c.value) << c << ": the caller's value is never changed";
    // One comparison covers both outcomes: a case with an expression must print exactly that
    // failed check, and a case without one must not print any "Assertion failed" at all.
    const std::string strCheck = *c.check ? std::string(c.check) + "   ~~~Assertion failed.\n"
                                          : std::string("Assertion failed");
    EXPECT_EQ(contains(strOut, strCheck), *c.check != '\0') << c << "\n" << strOut;
}

// Two patterns show in the table. Mirror, beaway and DIS tell the video module first and return
// the ISP's result; Hwdr and image adjust tell the ISP first and return the video module's.
// Failure of the first side only prints a check and does not keep the second from being told, so
// HwdrIspRejects, with -3 from the ISP and -7 from the video module, returns -7, and
// BeawayVideoRejects with the same two codes returns -3.
INSTANTIATE_TEST_SUITE_P(
    Handlers, VideoOrderTest,
    ::testing::Values(OrderCase{"MirrorSwapped",
                                &ISensorController::doMirror,
                                2384,
                                1,
                                {{2385, 1}},
                                0,
                                0,
                                {"video 2384=2", "isp 2384/0 2"},
                                0,
                                ""},
                      OrderCase{"MirrorVideoRejects",
                                &ISensorController::doMirror,
                                2384,
                                3,
                                {},
                                0,
                                -7,
                                {"video 2384=3", "isp 2384/0 3"},
                                0,
                                "SNS_SUCCESS == notifyToVideo(p_nKey, nMirror)"},
                      OrderCase{"MirrorIspRejects",
                                &ISensorController::doMirror,
                                2384,
                                1,
                                {},
                                -3,
                                0,
                                {"video 2384=1", "isp 2384/0 1"},
                                -3,
                                ""},
                      OrderCase{"BeawayOnStoredMirror2",
                                &ISensorController::doBeaway,
                                2385,
                                1,
                                {{2384, 2}},
                                0,
                                0,
                                {"video 2384=1", "video 2385=1", "isp 2385/0 1"},
                                0,
                                ""},
                      OrderCase{"BeawayOffStoredMirror2",
                                &ISensorController::doBeaway,
                                2385,
                                0,
                                {{2384, 2}},
                                0,
                                0,
                                {"video 2384=2", "video 2385=0", "isp 2385/0 0"},
                                0,
                                ""},
                      OrderCase{"BeawayVideoRejects",
                                &ISensorController::doBeaway,
                                2385,
                                1,
                                {{2384, 1}},
                                -3,
                                -7,
                                {"video 2384=2", "video 2385=1", "isp 2385/0 1"},
                                -3,
                                "SNS_SUCCESS == notifyToVideo(p_nKey, nBeaway)"},
                      OrderCase{"Dis",
                                &ISensorController::doDIS,
                                2416,
                                1,
                                {},
                                0,
                                0,
                                {"video 2416=1", "isp 2416/0 1"},
                                0,
                                ""},
                      OrderCase{"DisVideoRejects",
                                &ISensorController::doDIS,
                                2416,
                                1,
                                {},
                                -3,
                                -7,
                                {"video 2416=1", "isp 2416/0 1"},
                                -3,
                                "SNS_SUCCESS == notifyToVideo(p_nKey, *(u32*)p_pVal)"},
                      OrderCase{"Hwdr",
                                &ISensorController::doHwdr,
                                2368,
                                2,
                                {},
                                0,
                                0,
                                {"isp 2368/0 2", "video 2368=2"},
                                0,
                                ""},
                      OrderCase{"HwdrIspRejects",
                                &ISensorController::doHwdr,
                                2368,
                                2,
                                {},
                                -3,
                                -7,
                                {"isp 2368/0 2", "video 2368=2"},
                                -7,
                                "SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)"},
                      OrderCase{"ImageAdjustDirection",
                                &ISensorController::doImageAdjust,
                                2432,
                                1,
                                {},
                                0,
                                0,
                                {"isp 2432/0 1", "video 2432=1"},
                                0,
                                ""},
                      OrderCase{"ImageAdjustIspRejects",
                                &ISensorController::doImageAdjust,
                                2439,
                                5,
                                {},
                                -3,
                                0,
                                {"isp 2439/0 5", "video 2439=5"},
                                0,
                                "SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// `sent` is the mirror value that must go out for this pair, whichever of the two handlers is
// called.
struct SwapCase {
    u32 beaway;
    u32 mirror;
    u32 sent;
};

std::ostream& operator<<(std::ostream& os, const SwapCase& c) {
    return os << "beaway " << c.beaway << " mirror " << c.mirror;
}

class MirrorSwapTest : public ParamsTest, public ::testing::WithParamInterface<SwapCase> {};

// doMirror with the beaway stored, and doBeaway with the mirror stored, send the same.
TEST_P(MirrorSwapTest, BothHandlersSwapTheSameWay) {
    const SwapCase& c = GetParam();
    attachVideo();
    // doMirror takes the mirror from its argument and the beaway from the row, so only the beaway
    // has to be stored for this half.
    store(0, KEY_BEAWAY, c.beaway);
    u32 nMirror = c.mirror;
    EXPECT_EQ(ctrl.doMirror(2384, IA_CMD_OPT_SET, &nMirror), SNS_SUCCESS) << c;

    // Now the roles change: doBeaway gets the beaway as argument and reads the mirror from the
    // row. The unswapped mirror is stored, since the handler does the swap itself.
    store(0, KEY_MIRROR, c.mirror);
    u32 nBeaway = c.beaway;
    EXPECT_EQ(ctrl.doBeaway(2385, IA_CMD_OPT_SET, &nBeaway), SNS_SUCCESS) << c;

    const std::string strSent = std::to_string(c.sent);
    const std::string strBeaway = std::to_string(c.beaway);
    // doMirror tells both sides the swapped mirror. doBeaway tells the swapped mirror to the video
    // module only, then the beaway to both, so the ISP sees key 2384 just once in this list. The
    // beaway goes out as given, 5 included.
    std::vector<std::string> vecExpected = {"video 2384=" + strSent, "isp 2384/0 " + strSent,
                                            "video 2384=" + strSent, "video 2385=" + strBeaway,
                                            "isp 2385/0 " + strBeaway};
    EXPECT_EQ(log.events(), vecExpected) << c;
}

// A nonzero beaway exchanges mirror 1 and 2 and leaves 0 and 3 alone; with beaway 0 each mirror
// passes unchanged. The cases with 5 show that any nonzero value tried counts as on, not just 1:
// (5,1) sends 2 and (5,2) sends 1.
INSTANTIATE_TEST_SUITE_P(Values, MirrorSwapTest,
                         ::testing::Values(SwapCase{0, 0, 0}, SwapCase{0, 1, 1}, SwapCase{0, 2, 2},
                                           SwapCase{0, 3, 3}, SwapCase{1, 0, 0}, SwapCase{1, 1, 2},
                                           SwapCase{1, 2, 1}, SwapCase{1, 3, 3}, SwapCase{5, 1, 2},
                                           SwapCase{5, 2, 1}));

TEST_F(ParamsTest, MirrorReportsTheChange) {
    root->setDebugSign("7\n");
    // Beaway 1 makes the handler turn mirror 1 into 2, which gives the message two different
    // numbers to show, the value asked for and the value sent.
    store(0, KEY_BEAWAY, 1);
    u32 nMirror = 1;
    std::string strOut = stdoutOf([&] { ctrl.doMirror(2384, IA_CMD_OPT_SET, &nMirror); });
    EXPECT_TRUE(contains(strOut, "nMirror(1 --> 2), nBeaway:1\n")) << strOut;
}

TEST_F(ParamsTest, SiblingMissingFromTheSchemeCountsAsZero) {
    // These rows replace those of SetUp and hold neither 2384 nor 2385. A missing beaway leaves
    // mirror 1 as it is, and a missing mirror is taken as 0, which the swap does not alter. The
    // video module is still told that 0 ahead of the beaway.
    setRows({{8000, 1}, {8001, 0}, {8002, 0}, {8003, 23}, {8004, 59}, {34, 50}});
    attachVideo();
    u32 nMirror = 1;
    EXPECT_EQ(ctrl.doMirror(2384, IA_CMD_OPT_SET, &nMirror), SNS_SUCCESS);
    u32 nBeaway = 1;
    EXPECT_EQ(ctrl.doBeaway(2385, IA_CMD_OPT_SET, &nBeaway), SNS_SUCCESS);
    std::vector<std::string> vecExpected = {"video 2384=1", "isp 2384/0 1", "video 2384=0",
                                            "video 2385=1", "isp 2385/0 1"};
    EXPECT_EQ(log.events(), vecExpected);
}

// Without a video module the module's answer is success, so a rejected ISP
// value still counts as applied and is stored.
TEST_F(ParamsTest, WithoutVideoModuleIspThenVideoHandlersSucceed) {
    // No attachVideo here, and both commands are set to be rejected by the ISP. These handlers
    // return the video side's answer, so the -3 shows up only in the printed checks and
    // setParameters goes on to the second pair.
    isp_sim::failCommand(2368, IA_CMD_OPT_SET, -3);
    isp_sim::failCommand(2436, IA_CMD_OPT_SET, -3);
    std::vector<KeyVal> list = {{2368, 2}, {2436, 9}};
    std::string strOut =
        stdoutOf([&] { EXPECT_EQ(ctrl.setParameters(list.data(), 2, true), SNS_SUCCESS); });
    EXPECT_EQ(describeCalls(isp_sim::calls()), "(isp 2368/0 2)(isp 2436/0 9)");
    // Only 2368 is looked up, as no row from SetUp holds 2436. Its cache write finds no place,
    // which does not turn the list's result into a failure.
    EXPECT_EQ(stored(0, 2368), 2u);
    EXPECT_TRUE(contains(strOut, "fun:doHwdr line:")) << strOut;
    EXPECT_TRUE(contains(strOut, "fun:doImageAdjust line:")) << strOut;
}

// The two handlers share their steps, but each failed check names its own
// function, line and signature, as if written out in the handler itself.
TEST_F(ParamsTest, IspThenVideoChecksNameTheirOwnPlace) {
    struct Case {
        SensorCmdFunc handler;
        u32 cmd;
        const char* func;
    };
    const Case kCases[] = {{&ISensorController::doHwdr, 2368, "doHwdr"},
                           {&ISensorController::doImageAdjust, 2436, "doImageAdjust"}};
    std::vector<std::string> vecLines;
    // This pass runs with aborting off, so the failed check only prints and the handler returns 0.
    // The text after "line:" is kept for each handler, to be matched against the abort message
    // further down.
    for (const Case& c : kCases) {
        isp_sim::failCommand(c.cmd, IA_CMD_OPT_SET, -3);
        u32 nValue = 1;
        std::string strOut =
            stdoutOf([&] { EXPECT_EQ((ctrl.*c.handler)(c.cmd, IA_CMD_OPT_SET, &nValue), 0); });
        const std::string strHeader = std::string("fun:") + c.func + " line:";
        size_t nAt = strOut.find(strHeader);
        ASSERT_NE(nAt, std::string::npos) << c.func << "\n" << strOut;
        // The length is the newline's position less the start of the match and the header. For
        // example, the header "fun:doHwdr line:" has 16 characters, so a match at 10 with the
        // newline at 29 leaves 29 - 10 - 16 = 3 characters, the line number alone.
        vecLines.push_back(
            strOut.substr(nAt + strHeader.size(), strOut.find('\n', nAt) - nAt - strHeader.size()));
    }
    // Equal numbers would mean that the check sits in the shared steps and not in each handler.
    EXPECT_NE(vecLines[0], vecLines[1]) << "both checks name line " << vecLines[0];

    // Aborting is turned on only now, because with it the loop above would have ended the test
    // process at its first failed check. The two rejections set in that loop are still in force
    // and make the checks fail again.
    root->setDebugSign("1\n1\n");
    u32 nValue = 1;
    // The pattern follows the usual assert message, file:line: signature, and puts in the line
    // number read from the printed report. Both outputs must therefore name the same line and the
    // handler's own signature.
    EXPECT_DEATH(
        ctrl.doHwdr(2368, IA_CMD_OPT_SET, &nValue),
        ":" + vecLines[0] + ": int ISensorController::doHwdr\\(u32, u32, void\\*\\).*bRet");
    EXPECT_DEATH(
        ctrl.doImageAdjust(2436, IA_CMD_OPT_SET, &nValue),
        ":" + vecLines[1] + ": int ISensorController::doImageAdjust\\(u32, u32, void\\*\\).*bRet");
}

TEST_F(ParamsTest, VideoHandlersRefuseAMissingValue) {
    attachVideo();
    // All five get the same key 2384, which does not matter here: the null value is refused with
    // -1 before anything is sent. The video module is attached so that an early notification would
    // appear in the log, next to any ISP call.
    const SensorCmdFunc kHandlers[] = {&ISensorController::doMirror, &ISensorController::doBeaway,
                                       &ISensorController::doDIS, &ISensorController::doHwdr,
                                       &ISensorController::doImageAdjust};
    for (SensorCmdFunc pHandler : kHandlers)
        EXPECT_EQ((ctrl.*pHandler)(2384, IA_CMD_OPT_SET, nullptr), -1);
    EXPECT_TRUE(log.events().empty());
}

}  // namespace
