// The dynamic style, driven by the simulated ISP's list of dynamic parameters.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "ReportText.h"
#include "SensorFile.h"
#include "SensorTest.h"
#include "ia_ctrl.h"
#include "style/XmlParse.h"

namespace {

// The expected strings below are derived from this style, so a change here changes them. Id 16
// occurs twice, once inside a group, to show that every match is changed, and one of its choices
// carries id 16 too. Id 34 has no choices, 12a has trailing text and an index that is no number,
// and 2368 has a choice without an index between two that have one.
const char* const kStyle =
    "<style><tab key=\"t\">"
    "<param id=\"16\" value=\"0\"><item index=\"0\" id=\"16\"/><item index=\"1\"/>"
    "<item index=\"2\"/></param>"
    "<param id=\"34\" value=\"50\"/>"
    "<param id=\"768\" value=\"0\"><item index=\"0\"/><item index=\"1\"/></param>"
    "<group><param id=\"16\" value=\"0\"><item index=\"0\"/><item index=\"1\"/>"
    "<item index=\"2\"/></param></group>"
    "<param id=\"12a\" value=\"3\"><item index=\"x\"/><item index=\"1\"/></param>"
    "<param id=\"2368\" value=\"0\"><item index=\"0\"/><item name=\"no index\"/>"
    "<item index=\"2\"/></param>"
    "</tab></style>";

// "value:indexes" of every element whose id reads as the command, in document order.
std::string elementsOf(const std::string& p_strStyle, long p_nCmd) {
    TiXmlDocument objDoc;
    // Keeps a text that does not load apart from a style that lacks the command, which gives an
    // empty string.
    if (!xml_load_mem(objDoc, p_strStyle.c_str())) return "<no style>";
    std::string strOut;
    std::vector<const TiXmlElement*> vecTodo = {objDoc.RootElement()};
    // Pre-order over the whole document.
    while (!vecTodo.empty()) {
        const TiXmlElement* pElem = vecTodo.back();
        vecTodo.pop_back();
        std::vector<const TiXmlElement*> vecChildren;
        for (const TiXmlElement* p = pElem->FirstChildElement(); p; p = p->NextSiblingElement())
            vecChildren.push_back(p);
        // Pushed in reverse so that the first child is popped first; the document order of the
        // result rests on this.
        vecTodo.insert(vecTodo.end(), vecChildren.rbegin(), vecChildren.rend());
        const char* szId = pElem->Attribute("id");
        // strtol stops at the first character that is no digit, so the id "12a" counts as command
        // 12. An element with an index is a choice and is left out even when its id matches; its
        // children are on the stack already and still get visited.
        if (!szId || strtol(szId, nullptr, 10) != p_nCmd || pElem->Attribute("index")) continue;
        strOut += strOut.empty() ? "" : " ";
        // Command 16 in the unchanged style gives "0:012 0:012": value 0 with choices 0, 1 and 2,
        // twice. A missing value shows as "-" and a choice without an index as "?".
        strOut += std::string(pElem->Attribute("value") ? pElem->Attribute("value") : "-") + ":";
        for (const TiXmlElement* p : vecChildren)
            strOut += p->Attribute("index") ? p->Attribute("index") : "?";
    }
    return strOut;
}

class DnaStyleTest : public SensorTest {
  protected:
    // Leaves the resulting style in strDna and the console output in strOut for the checks that
    // follow; the next call replaces both. Success is expected even when a query fails or the
    // style does not parse, so those cases can be seen only in the output and the style.
    std::string dna(const char* p_szStyle = kStyle) {
        strOut = captureStdout([&] { EXPECT_EQ(SNS_SUCCESS, getDnaStyle(p_szStyle, strDna)); });
        return strDna;
    }
    // Tells how many listed commands were taken up, including those that have no element in the
    // style.
    static size_t rangeQueries() {
        size_t nCount = 0;
        for (const isp_sim::Call& stCall : isp_sim::calls())
            nCount += stCall.opt == IA_CMD_OPT_GET_PARAM_RNAGE;
        return nCount;
    }
    std::string strDna, strOut;
};

// The comparison is with the parsed style printed again, not with kStyle itself, because printing
// alters the text: "/>" gets a space before it, for instance.
TEST_F(DnaStyleTest, NoDynamicParametersReprintsTheStyle) {
    TiXmlDocument objDoc;
    ASSERT_TRUE(xml_load_mem(objDoc, kStyle));
    EXPECT_EQ(xml_get_string(objDoc), dna());
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

// The ISP reports default 1 and valid indexes 0 and 2 for command 16, so both elements take value
// 1 and lose choice 1: "0:012" becomes "1:02". The default is set although it is not among the
// valid indexes. Command 768 is not listed and keeps its value and choices.
TEST_F(DnaStyleTest, EveryMatchTakesTheIspDefaultAndValidChoices) {
    root->setDebugSign("7\n");
    isp_sim::setDynamicParams({{16, 1, {0, 2}}});
    dna();
    EXPECT_EQ("1:02 1:02", elementsOf(strDna, 16)) << strDna;
    EXPECT_EQ("0:01", elementsOf(strDna, 768));
    // elementsOf leaves choices out, so this one is looked for in the printed text: its id
    // matches, yet it must not be given a value.
    EXPECT_NE(std::string::npos, strDna.find("<item index=\"0\" id=\"16\" />"))
        << "a matched element is not searched inside";
    EXPECT_NE(std::string::npos,
              strOut.find("_________________cmd(16) default(1)__________________\n"));
    EXPECT_NE(std::string::npos,
              strOut.find("_________________delete comboitem(1)__________________\n"));
    EXPECT_NE(std::string::npos, strOut.find("dnaCmdList.cmd_cnt(1)\n"));
    EXPECT_NE(std::string::npos, strOut.find("dnaCmdList.cmd_list[0] = cmd(16)\n"));
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

// vecParams is what the ISP lists, each entry being command, default and valid indexes. nCmd is
// the command whose elements are compared and need not be listed: the last row lists 999 and
// checks that 16 is unchanged.
struct DnaCase {
    const char* szName;
    std::vector<isp_sim::DynamicParam> vecParams;
    long nCmd;
    const char* szElements;
};

std::ostream& operator<<(std::ostream& p_os, const DnaCase& p_row) { return p_os << p_row.szName; }

class DnaTableTest : public DnaStyleTest, public ::testing::WithParamInterface<DnaCase> {};

TEST_P(DnaTableTest, ElementsOfTheCommand) {
    const DnaCase& row = GetParam();
    isp_sim::setDynamicParams(row.vecParams);
    dna();
    EXPECT_EQ(row.szElements, elementsOf(strDna, row.nCmd)) << row << "\n" << strDna;
    EXPECT_EQ(0u, failedChecks(strOut)) << row << "\n" << strOut;
}

// Choices keep the order of the style, so valid indexes {2, 1} still leave "12". The index "x"
// reads as 0, which is valid in its row, so it stays while 1 goes. Tests are named by number
// because googletest names cannot contain the spaces of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, DnaTableTest,
    ::testing::Values(
        DnaCase{"no valid index removes every choice", {{16, 3, {}}}, 16, "3: 3:"},
        DnaCase{"element without choices", {{34, -7, {0}}}, 34, "-7:"},
        DnaCase{"trailing text in the id, letters in the index", {{12, 4, {0}}}, 12, "4:x"},
        DnaCase{"order of the valid indexes does not matter", {{16, 2, {2, 1}}}, 16, "2:12 2:12"},
        DnaCase{"a command the style lacks", {{999, 1, {0}}}, 16, "0:012 0:012"}),
    [](const ::testing::TestParamInfo<DnaCase>& p_info) { return std::to_string(p_info.index); });

// The value becomes 5 and choice 0 is removed before the choice without an index ends the work on
// this element; that choice and the one after it stay.
TEST_F(DnaStyleTest, ChoiceWithoutIndexStopsThatElement) {
    isp_sim::setDynamicParams({{2368, 5, {2}}, {16, 1, {1}}});
    dna();
    EXPECT_EQ("5:?2", elementsOf(strDna, 2368)) << "index 0 went before the stop";
    EXPECT_EQ("1:1 1:1", elementsOf(strDna, 16)) << "the next command is still applied";
    EXPECT_EQ(1u, failedChecks(strOut)) << strOut;
    EXPECT_TRUE(failedCheckIn(strOut, "getDnaStyle",
                              "SNS_SUCCESS == doDnaStyle(objStyleXmlDoc.RootElement(), "
                              "dnaCmdList.cmd_list[i], &dnaParamList)"));
}

// The refused command is listed first, so the change to 16 shows that the remaining commands are
// still handled.
TEST_F(DnaStyleTest, FailedRangeQuerySkipsOnlyThatCommand) {
    isp_sim::setDynamicParams({{768, 1, {1}}, {16, 2, {2}}});
    isp_sim::failCommand(768, IA_CMD_OPT_GET_PARAM_RNAGE, -5);
    dna();
    EXPECT_EQ("0:01", elementsOf(strDna, 768)) << "left as the style has it";
    EXPECT_EQ("2:2 2:2", elementsOf(strDna, 16));
    EXPECT_EQ(1u, failedChecks(strOut)) << strOut;
    EXPECT_TRUE(failedCheckIn(strOut, "getDnaStyle",
                              "SNS_SUCCESS == ia_ioctrl((ia_cmd_e)dnaCmdList.cmd_list[i], "
                              "IA_CMD_OPT_GET_PARAM_RNAGE, (void*)(&dnaParamList))"));
}

// Had the list been used, both elements would read "2:2"; the unchanged text and the absence of
// range queries show that work ends at the failed query.
TEST_F(DnaStyleTest, FailedListQueryChangesNothing) {
    isp_sim::setDynamicParams({{16, 2, {2}}});
    isp_sim::failCommand(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, -1);
    dna();
    EXPECT_EQ("0:012 0:012", elementsOf(strDna, 16));
    EXPECT_TRUE(failedCheckIn(strOut, "getDnaStyle",
                              "SNS_SUCCESS == ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, "
                              "IA_CMD_OPT_GET, (void*)(&dnaCmdList))"));
    EXPECT_EQ(0u, rangeQueries());
}

TEST_F(DnaStyleTest, UnparsedStylePrintsAnEmptyDocument) {
    isp_sim::setDynamicParams({{16, 2, {2}}});
    dna("<style><tab>");
    // An empty string and not "<no style>": the text returned still loads, but has no element for
    // the command.
    EXPECT_EQ("", elementsOf(strDna, 16));
    EXPECT_TRUE(failedCheckIn(strOut, "getDnaStyle",
                              "objStyleXmlDoc.LoadMem(szStyle, TIXML_ENCODING_UTF8)"));
}

// The list holds 16 commands and a record 64 indexes, whatever the counts say.
TEST_F(DnaStyleTest, CommandCountAboveTheListIsCut) {
    // Commands 100 to 115 fill all 16 places while the reported count is 40. The style has none of
    // them, so the number of range queries is what shows where reading stopped.
    std::vector<isp_sim::DynamicParam> vecParams;
    for (uint32_t nCmd = 100; nCmd < 116; ++nCmd) vecParams.push_back({nCmd, 0, {0}});
    isp_sim::setDynamicParams(vecParams);
    isp_sim::setDynamicCmdCount(40);
    dna();
    EXPECT_EQ(16u, rangeQueries());
    EXPECT_TRUE(failedCheckIn(strOut, "getDnaStyle", "dnaCmdList.cmd_cnt <= IA_DNA_CMD_MAX"));
    EXPECT_NE(std::string::npos, strOut.find(checkDetail("cmd_cnt(40), the list holds 16\n")));
}

// The check on the count is an upper bound, which -3 passes, so no failed check is expected; no
// command is taken and the style stays as it was.
TEST_F(DnaStyleTest, NegativeCommandCountQueriesNothing) {
    isp_sim::setDynamicParams({{16, 2, {2}}});
    isp_sim::setDynamicCmdCount(-3);
    dna();
    EXPECT_EQ(0u, rangeQueries());
    EXPECT_EQ("0:012 0:012", elementsOf(strDna, 16));
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

struct IndexCountCase {
    int32_t nCount;
    const char* szElements;
    const char* szDetail;
};

std::ostream& operator<<(std::ostream& p_os, const IndexCountCase& p_row) {
    return p_os << "valid_index_num " << p_row.nCount;
}

class IndexCountTest : public DnaStyleTest, public ::testing::WithParamInterface<IndexCountCase> {};

// A count of 1000 is cut to 64, which just reaches the 2 in the last place, so choice 2 survives
// and the result is "1:2"; stopping one place earlier would give "1:". A count of -4 is taken as
// 0, which removes every choice, while the default 1 is still set.
TEST_P(IndexCountTest, CountOutsideTheRecordIsBounded) {
    const IndexCountCase& row = GetParam();
    // 64 indexes fill the record; index 2 is the last of them.
    std::vector<int32_t> vecIndexes(63, 50);
    vecIndexes.push_back(2);
    isp_sim::setDynamicParams({{16, 1, vecIndexes}});
    isp_sim::setValidIndexCount(16, row.nCount);
    dna();
    EXPECT_EQ(row.szElements, elementsOf(strDna, 16)) << row;
    EXPECT_TRUE(failedCheckIn(strOut, "getDnaStyle",
                              "0 <= dnaParamList.valid_index_num && dnaParamList.valid_index_num "
                              "<= IA_DNA_INDEX_MAX"))
        << row << "\n"
        << strOut;
    EXPECT_NE(std::string::npos, strOut.find(checkDetail(row.szDetail))) << row << "\n" << strOut;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, IndexCountTest,
    ::testing::Values(IndexCountCase{1000, "1:2 1:2", "cmd(16) valid_index_num(1000), 64 taken\n"},
                      IndexCountCase{-4, "1: 1:", "cmd(16) valid_index_num(-4), 0 taken\n"}));

}  // namespace
