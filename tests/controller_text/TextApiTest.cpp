// The text parameter operations on a controller with filled rows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "FilledController.h"
#include "isp_sim.h"

namespace {

// Keeps just the set commands from the simulator's record, in call order, so that reads made along
// the way do not disturb a comparison.
std::vector<uint32_t> setCmds() {
    std::vector<uint32_t> cmds;
    for (const isp_sim::Call& call : isp_sim::calls())
        if (call.opt == IA_CMD_OPT_SET) cmds.push_back(call.cmd);
    return cmds;
}

class TextApiTest : public FilledControllerTest {};

// The space between the two items is accepted. Both keys are in the default row, with 50 and 60,
// so the stored values show a real change.
TEST_F(TextApiTest, SetParametersAppliesAndStoresTheList) {
    EXPECT_EQ(ctrl->setParameters(std::string("(34,70) (2337,61)"), true), 0);
    EXPECT_EQ(isp_sim::value(34), 70u);
    EXPECT_EQ(isp_sim::value(2337), 61u);
    EXPECT_EQ(stored(0, 34), 70u);
    EXPECT_EQ(stored(0, 2337), 61u);
    // Row kSchemeSum, here 2, lies behind schemes 0 and 1 and is the factory row.
    EXPECT_EQ(stored(kSchemeSum, 34), 50u) << "the factory row never changes";
}

TEST_F(TextApiTest, SetParametersReturnsMinusTheFailingKey) {
    // The simulator answers -2 for this set, but the caller gets the negated key, -2337, which
    // tells it where the list stopped.
    isp_sim::failCommand(2337, IA_CMD_OPT_SET, -2);
    EXPECT_EQ(ctrl->setParameters(std::string("(34,70)(2337,61)(2321,2)"), true), -2337);
    // There is no rollback: 34 was applied before the failure and stays stored, while 2337 keeps
    // its old 60.
    EXPECT_EQ(stored(0, 34), 70u);
    EXPECT_EQ(stored(0, 2337), 60u);
    EXPECT_EQ(setCmds(), (std::vector<uint32_t>{34, 2337})) << "nothing after the failure";
}

TEST_F(TextApiTest, EmptyTextAppliesNothing) {
    // A text without items counts as success, not as an error.
    EXPECT_EQ(ctrl->setParameters(std::string(""), true), 0);
    EXPECT_EQ(ctrl->setParameters(std::string("no items"), false), 0);
    EXPECT_TRUE(isp_sim::calls().empty());
}

// Applying the part that fits would leave the host's change half done.
TEST_F(TextApiTest, ListLongerThanTheWorkArrayIsRefusedWhole) {
    // The work array gets as many places as the row has pairs, so six items just fit and the eight
    // below do not.
    fillRows({{8000, 1}, {8001, 0}, {8002, 0}, {8003, 23}, {8004, 59}, {34, 50}});
    EXPECT_EQ(
        ctrl->setParameters(std::string("(8000,1)(8001,0)(8002,0)(8003,23)(34,9)(2337,1)"), true),
        0)
        << "six items fill the work array";
    EXPECT_EQ(stored(0, 34), 9u);
    // Drops the calls of the accepted list, so the check below sees those of the refused one
    // alone.
    isp_sim::clearCalls();
    EXPECT_EQ(
        ctrl->setParameters(
            std::string("(8000,1)(8001,0)(8002,0)(8003,23)(34,7)(2337,1)(2321,2)(16,1)"), true),
        -1);
    EXPECT_TRUE(isp_sim::calls().empty()) << "nothing applied";
    EXPECT_EQ(stored(0, 34), 9u) << "nothing stored";
}

TEST_F(TextApiTest, GetParametersAnswersInIdOrder) {
    // 2400 is not in the default row, so its value has to come from the simulator.
    isp_sim::setValue(2400, 3);
    std::string out = "old";
    EXPECT_TRUE(ctrl->getParameters("(2337,34,2400)", out));
    EXPECT_EQ(out, "(2337,60)(34,50)(2400,3)") << "stored values, then the ISP's for 2400";
}

TEST_F(TextApiTest, GetParametersLeavesOutUnreadableIds) {
    // Neither id is in the row, so both need the ISP, which refuses. The call still returns true,
    // and with nothing readable the old text is replaced by an empty one.
    isp_sim::failCommand(777, IA_CMD_OPT_GET, -1);
    isp_sim::failCommand(778, IA_CMD_OPT_GET, -1);
    std::string out = "old";
    EXPECT_TRUE(ctrl->getParameters("(34,777,2337)", out));
    EXPECT_EQ(out, "(34,50)(2337,60)");
    EXPECT_TRUE(ctrl->getParameters("(777,778)", out));
    EXPECT_EQ(out, "");
}

TEST_F(TextApiTest, MalformedIdListPrintsOneLineAndKeepsTheOutput) {
    std::string out = "old";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ctrl->getParameters("2384", out));
    std::string console = testing::internal::GetCapturedStdout();
    // The pattern accepts any digits after the file name, so edits that move the print do not
    // break the test. regex_match has to cover the whole output, so a second line would fail it.
    EXPECT_EQ(out, "old");
    EXPECT_TRUE(std::regex_match(
        console, std::regex("ISensorController\\.cpp[0-9]+ getParameters fail p_strIds = 2384 \n")))
        << console;
    EXPECT_TRUE(isp_sim::calls().empty());
}

TEST_F(TextApiTest, GetAllParametersAppendsTheCurrentScheme) {
    // With an empty dynamic list no value is corrected, and the row is exported as it stands.
    isp_sim::setDynamicParams({});
    ISensorControllerPeer(*ctrl).curScheme() = 1;
    // Place 5 of the default row is key 34. Its u32 value is written as a signed number, so
    // 0xFFFFFFFF comes out as -1.
    rowPtrs[1][5].value = 0xFFFFFFFFu;
    std::string out = "prefix:";
    EXPECT_TRUE(ctrl->getAllParameters(out));
    EXPECT_EQ(out,
              "prefix:(8000,1)(8001,0)(8002,0)(8003,23)(8004,59)"
              "(34,-1)(2337,60)(2321,4)(16,0)(1536,0)");
}

TEST_F(TextApiTest, CorrectedValuesReachTheTextAndTheRow) {
    // The listed values replace stored ones that are not among them: 4 becomes 5 from {1, 5}, and
    // 50 becomes 40 from {0, 40, 80}, the nearest in both cases. 2337 is not listed and keeps 60.
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}, {34, 0, {0, 40, 80}}});
    std::string out;
    EXPECT_TRUE(ctrl->getAllParameters(out));
    EXPECT_NE(out.find("(2321,5)"), std::string::npos) << out;
    EXPECT_NE(out.find("(34,40)"), std::string::npos) << out;
    EXPECT_NE(out.find("(2337,60)"), std::string::npos) << out;
    int value = 0;
    // Reading the key singly afterwards shows that the export corrected the row too, not just its
    // text.
    EXPECT_TRUE(ctrl->getParameter(2321, value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(root->exists("/mnt/mtd/code/config_file/sensor0.cfg")) << "memory only";
}

TEST_F(TextApiTest, NoSchemeInForceExportsNothing) {
    // -1 stands for no scheme, so there is no row to export and the output must stay untouched.
    ISensorControllerPeer(*ctrl).curScheme() = -1;
    std::string out = "old";
    EXPECT_FALSE(ctrl->getAllParameters(out));
    EXPECT_EQ(out, "old");
}

// Before init nothing is held: every text operation fails cleanly.
class TextApiUninitialisedTest : public SensorTest {};

TEST_F(TextApiUninitialisedTest, TextOperationsFailWithoutRows) {
    ISensorController ctrl;
    EXPECT_EQ(ctrl.setParameters(std::string("(34,70)"), true), -1);
    std::string out = "old";
    EXPECT_FALSE(ctrl.getAllParameters(out));
    EXPECT_EQ(out, "old");
    EXPECT_TRUE(isp_sim::calls().empty());
}

}  // namespace
