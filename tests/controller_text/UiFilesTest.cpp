// UI texts for the host: the dynamic style and the language lookups.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FilledController.h"
#include "isp_sim.h"

namespace {

// The style offers items 0 to 2 for key 2321 and none for key 34, so the effect of a dynamic range
// can be seen on 2321.
class UiStyleTest : public FilledControllerTest {
  protected:
    std::string style =
        "<style><tab key=\"image\">"
        "<param id=\"2321\" value=\"4\"><item index=\"0\"/><item index=\"1\"/><item index=\"2\"/>"
        "</param><param id=\"34\" value=\"50\"/></tab></style>";
};

TEST_F(UiStyleTest, StyleCarriesTheIspRangesAndNeverAccumulates) {
    // The global points into this fixture's own string. The base TearDown clears it before the
    // string is destroyed.
    g_stSysConf.szUIStyle = &style[0];
    // Value 7 with the range {0, 2}: the value attribute is rewritten from 4 to 7, and item 1 is
    // dropped from the text.
    isp_sim::setDynamicParams({{2321, 7, {0, 2}}});
    std::string first = ctrl->getUIStyleFile();
    EXPECT_NE(first.find("value=\"7\""), std::string::npos) << first;
    EXPECT_EQ(first.find("index=\"1\""), std::string::npos) << first;
    EXPECT_NE(first.find("index=\"2\""), std::string::npos) << first;
    EXPECT_EQ(ctrl->getUIStyleFile(), first);

    // Item 1 was dropped by the earlier calls. It can return only if each call starts from the
    // merged style and not from the last result.
    isp_sim::setDynamicParams({{2321, 9, {1}}});
    std::string changed = ctrl->getUIStyleFile();
    EXPECT_NE(changed.find("value=\"9\""), std::string::npos) << changed;
    EXPECT_EQ(changed.find("value=\"7\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("index=\"1\""), std::string::npos) << "rebuilt from the merged style";
    EXPECT_EQ(std::string(g_stSysConf.szUIStyle), style) << "the merged style stays as it was";
}

TEST_F(UiStyleTest, NoStyleGivesAnEmptyText) { EXPECT_EQ(ctrl->getUIStyleFile(), ""); }

// Holds the id asked for and the two texts expected for it.
struct LanguageCase {
    int id;
    const char* language;
    const char* common;
};

std::ostream& operator<<(std::ostream& os, const LanguageCase& c) {
    return os << "language id " << c.id;
}

class UiLanguageTest : public FilledControllerTest,
                       public ::testing::WithParamInterface<LanguageCase> {
  protected:
    // The table points into the fixture's strings, so these must outlive its use; the base
    // TearDown resets pointer and count first. The second record has no common text, to cover a
    // null pointer.
    void SetUp() override {
        FilledControllerTest::SetUp();
        table[0] = {1, "", &lang1[0], &common1[0]};
        table[1] = {2, "", &lang2[0], nullptr};
        g_stSysConf.pstLanguage = table;
        g_stSysConf.nLanguageSum = 2;
    }
    std::string lang1 = "lang-one", common1 = "common-one", lang2 = "lang-two";
    UILanguage table[2];
};

TEST_P(UiLanguageTest, FindsTheRecordOrTheFirst) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(ctrl->getUILanguageFile(c.id), c.language) << c;
    EXPECT_EQ(ctrl->getUICommonFile(c.id), c.common) << c;
}

// Ids 9 and -1 match no record and get the texts of the first. Id 2 is found, so its missing
// common text is answered as empty and not taken from the first record.
INSTANTIATE_TEST_SUITE_P(Table, UiLanguageTest,
                         ::testing::Values(LanguageCase{1, "lang-one", "common-one"},
                                           LanguageCase{2, "lang-two", ""},
                                           LanguageCase{9, "lang-one", "common-one"},
                                           LanguageCase{-1, "lang-one", "common-one"}));

// No table is installed here, so even the fallback to the first record has nothing to return.
class UiLanguageEmptyTest : public FilledControllerTest {};

TEST_F(UiLanguageEmptyTest, EmptyTableGivesEmptyTexts) {
    EXPECT_EQ(ctrl->getUILanguageFile(1), "");
    EXPECT_EQ(ctrl->getUICommonFile(1), "");
}

}  // namespace
