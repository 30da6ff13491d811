// Host text and ISP answers that must not crash, hang or flood the module:
// keys whose ISP answer is not one value, oversized lists, and requests that
// make the same report many times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilledController.h"
#include "SensorKeyVal.h"
#include "TestText.h"
#include "isp_sim.h"

namespace {

const char kLog[] = "/mnt/mtd/log/SensorError.log";

struct AnswerCase {
    const char* name;
    u32 key;  // not held by the scheme: the ISP is asked
    bool answered;
    int value;
};

std::ostream& operator<<(std::ostream& os, const AnswerCase& c) { return os << c.name; }

class IspAnswerTest : public FilledControllerTest,
                      public ::testing::WithParamInterface<AnswerCase> {};

// The version text (50 bytes), the dynamic list (68 bytes) and the day/night
// records (16 and 8 bytes) once landed in the caller's 4-byte int.
TEST_P(IspAnswerTest, OnlyPlainValuesAreAnswered) {
    const AnswerCase& c = GetParam();
    isp_sim::setVersionText(std::string(49, 'v'));
    isp_sim::setDynamicParams({{2321, 1, {1, 5}}, {34, 0, {0, 40}}});
    isp_sim::setValue(150, 30);
    isp_sim::setValue(152, 15);
    isp_sim::setValue(146, 20);
    isp_sim::setValue(2400, 3);
    int nValue = -7;
    EXPECT_EQ(ctrl->getParameter((int)c.key, nValue), c.answered) << c;
    EXPECT_EQ(nValue, c.answered ? c.value : -7) << c;

    std::string strOut = "old";
    EXPECT_TRUE(ctrl->getParameters("(" + std::to_string(c.key) + ")", strOut)) << c;
    EXPECT_EQ(strOut,
              c.answered ? "(" + std::to_string(c.key) + "," + std::to_string(c.value) + ")" : "")
        << c;
    EXPECT_EQ(c.answered, root->read(kLog).find("ispAnswersValue") == std::string::npos) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, IspAnswerTest,
    ::testing::Values(AnswerCase{"version", 2496, false, 0},
                      AnswerCase{"dynamic_list", 4112, false, 0},
                      AnswerCase{"d2n_min", 150, true, 30}, AnswerCase{"n2d_min", 152, true, 15},
                      AnswerCase{"d2n_hour", 149, true, 18}, AnswerCase{"n2d_thr", 146, true, 20},
                      AnswerCase{"d2n_thr", 145, true, 40}, AnswerCase{"plain", 2400, true, 3}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

class HostInputTest : public FilledControllerTest {};

// Refused at once and unread: a 10 MB list once kept a host thread busy for 47 s.
TEST_F(HostInputTest, OversizedListsAreRefusedWithOneReport) {
    const std::string strPairs = "(34,70)" + std::string(10 * 1024 * 1024, ' ');
    const std::string strIds = "(" + std::string(10 * 1024 * 1024, '1') + ")";
    EXPECT_EQ(ctrl->setParameters(strPairs, true), -1);
    std::string strOut = "old";
    EXPECT_FALSE(ctrl->getParameters(strIds, strOut));
    EXPECT_EQ(strOut, "old");
    EXPECT_TRUE(isp_sim::calls().empty()) << "nothing applied or read";
    EXPECT_EQ(stored(0, 34), 50u);
    const std::string strLog = root->read(kLog);
    EXPECT_EQ(countOf(strLog, "Assertion failed"), 2u) << strLog;
    EXPECT_NE(strLog.find("pair list of 10485767 bytes refused"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("id list of 10485762 bytes refused"), std::string::npos) << strLog;

    // At the bound the list is taken.
    std::string strLongest = "(34,70)";
    strLongest.resize(KEYVAL_TEXT_MAX, ' ');
    EXPECT_EQ(ctrl->setParameters(strLongest, true), 0);
    EXPECT_EQ(stored(0, 34), 70u);
}

// 67 unknown keys once wrote 201 lines, and the log keeps only 4 x 10 KB.
TEST_F(HostInputTest, RepeatedReportsOfOneCallAreLoggedOnceWithACount) {
    // A layout as long as a camera's, so that the whole list fits the work array.
    std::vector<KeyVal> vecRow = defaultRow();
    vecRow.resize(80, KeyVal{34, 50});
    fillRows(vecRow);
    std::string strPreview;
    for (int nKey = 9001; nKey <= 9067; ++nKey) strPreview += "(" + std::to_string(nKey) + ",1)";
    EXPECT_EQ(ctrl->setParameters(strPreview, false), 0);

    const std::string strLog = root->read(kLog);
    EXPECT_EQ(countOf(strLog, "Assertion failed"), 1u) << strLog;
    EXPECT_NE(strLog.find("p_pKeyval[0].key(9001)"), std::string::npos) << "the first in full";
    EXPECT_EQ(countOf(strLog, "\n"), 4u) << "header, expression, detail, count:\n" << strLog;
    EXPECT_NE(strLog.find(" ... repeated 66 times\n"), std::string::npos) << strLog;

    // Each call starts afresh: the next one logs its first report in full again.
    EXPECT_EQ(ctrl->setParameters(std::string("(9001,2)"), false), 0);
    EXPECT_EQ(countOf(root->read(kLog), "Assertion failed"), 2u);
    EXPECT_EQ(countOf(root->read(kLog), "repeated"), 1u);
}

}  // namespace
