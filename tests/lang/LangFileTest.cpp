// The language file reader on damaged files: each gives a clear reason, the
// language is left out, and the labels fall back to the style's names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "DeviceRoot.h"
#include "LangText.h"
#include "SensorctlSession.h"
#include "StyleLabels.h"
#include "UiLanguages.h"

namespace {

using sensorctl::kLanguageDir;

// The path is relative to the device root; DeviceRoot::path turns it into one that system calls
// can use.
const std::string kZh = std::string(kLanguageDir) + "/zh-CN.lang";

// One way to spoil the sample tree. The function changes the root before a session opens on it,
// and the reason is searched for in the notes which that opening returns.
struct Damage {
    const char* name;
    std::function<void(const DeviceRoot&)> apply;
    const char* reason;  // part of the note; empty for none
};

// gtest finds this by argument lookup, so it must stay in the namespace of Damage. Without it a
// failure would print the parameter as raw bytes.
void PrintTo(const Damage& p_stDamage, std::ostream* p_pOut) { *p_pOut << p_stDamage.name; }

class LangFileDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(LangFileDamageTest, IsReportedAndLeftOutWhileTheOtherLanguageStays) {
    DeviceRoot root(DeviceRoot::Sample);
    // The damage must be in place before the session opens, because the notes checked below come
    // from that opening.
    GetParam().apply(root);
    sensorctl::Session objSession;
    const std::string strNotes = openSensorctlSession(objSession, root.dir());
    // A failure recorded inside a helper doesn't stop its caller, so the test ends here if the
    // opening failed.
    ASSERT_FALSE(HasFailure());
    // With an empty reason the test asks for the opposite: no note about a language at all.
    if (*GetParam().reason)
        EXPECT_NE(std::string::npos, strNotes.find(GetParam().reason)) << strNotes;
    else
        EXPECT_EQ(std::string::npos, strNotes.find("language:")) << strNotes;
    // This is an ASSERT because the next check reads element 0.
    ASSERT_EQ(1u, objSession.languages().languages().size()) << strNotes;
    EXPECT_EQ("en", objSession.languages().languages()[0].tag);
    // The id left out gets the table's first text, as the module answers for any unheld id.
    EXPECT_EQ(objSession.controller().getUILanguageFile(1),
              objSession.controller().getUILanguageFile(2));
}

// One byte over the limit. It consists of comment signs only, so it holds no language.id either;
// the expected "larger than" shows that the size is what gets reported.
const std::string kHuge(sensorctl::kMaxLangFileBytes + 1, '#');

INSTANTIATE_TEST_SUITE_P(
    Damages, LangFileDamageTest,
    ::testing::Values(
        // Without its language text a common text is no language, and nothing to report.
        Damage{"Missing", [](const DeviceRoot& r) { r.remove(kZh); }, ""},
        Damage{"MissingCommon",
               [](const DeviceRoot& r) { r.remove(std::string(kLanguageDir) + "/zh-CN.common"); },
               "zh-CN.common: missing"},
        Damage{"Empty", [](const DeviceRoot& r) { r.write(kZh, ""); },
               "zh-CN.lang: empty; left out"},
        Damage{"Cut",
               [](const DeviceRoot& r) {
                   // The division binds first, then the lowest bit is set: 1000 bytes are cut to
                   // 500 | 1 = 501. The length is therefore odd and never zero, which keeps this
                   // case apart from Empty.
                   const std::string strText = r.read(kZh);
                   r.write(kZh, strText.substr(0, strText.size() / 2 | 1));
               },
               "cut short"},
        Damage{"NotUtf8",
               [](const DeviceRoot& r) { r.write(kZh, "language.id = 2\ntab.image = \xff\xfe\n"); },
               "not UTF-8"},
        Damage{"CutInsideACharacter",
               [](const DeviceRoot& r) { r.write(kZh, "language.id = 2\ntab.image = \xe5\x9b"); },
               "not UTF-8"},
        Damage{"Huge", [](const DeviceRoot& r) { r.write(kZh, kHuge); }, "larger than"},
        Damage{"NotKeyAndText",
               [](const DeviceRoot& r) { r.write(kZh, "language.id = 2\njust words\n"); },
               "line 2 is not"},
        Damage{"KeyTwice",
               [](const DeviceRoot& r) {
                   // Lines count from 1, and the note names the second occurrence, not the first.
                   r.write(kZh, "language.id = 2\ntab.image = a\ntab.image = b\n");
               },
               "line 3: \"tab.image\" is given twice"},
        Damage{"NoId", [](const DeviceRoot& r) { r.write(kZh, "tab.image = a\n"); }, "language.id"},
        Damage{"IdTakenByEnglish", [](const DeviceRoot& r) { r.write(kZh, "language.id = 1\n"); },
               "is taken by en"},
        Damage{"AFolder",
               [](const DeviceRoot& r) {
                   // mkdir fails on a name that exists, so the file has to go first.
                   r.remove(kZh);
                   mkdir(r.path(kZh).c_str(), 0755);
               },
               "not a regular file"}),
    [](const ::testing::TestParamInfo<Damage>& p_info) { return std::string(p_info.param.name); });

// The input has a comment, an empty line, blanks around key and text, and a line ending in CR LF.
TEST(LangTextTest, KeepsTextsWithBlanksAndSkipsComments) {
    sensorctl::LangText stText;
    std::string strWhy;
    ASSERT_TRUE(sensorctl::parseLangText(
        "# a comment\n\n  param.gain  =  Gain = amplification \r\nchoice.shutter.1/25 = 1/25\n",
        stText, strWhy))
        << strWhy;
    // Only the first "=" separates key from text, and the blanks and the CR at the ends are
    // dropped. A missing key gives "?", which fails the comparison instead of reading an empty
    // optional.
    EXPECT_EQ("Gain = amplification", stText.find("param.gain").value_or("?"));
    EXPECT_EQ("1/25", stText.find("choice.shutter.1/25").value_or("?"));
    // The comment and the empty line leave no entries.
    EXPECT_EQ(2u, stText.entries.size());
}

TEST(LangTextTest, WithoutATextEveryLabelIsTheStyleName) {
    sensorctl::StyleModel objStyle;
    std::string strWhy;
    ASSERT_TRUE(objStyle.load(
        "<style><tab key=\"wb\" name=\"white_balance\"><param id=\"768\" value=\"0\" "
        "name=\"wb_mode\"><item index=\"0\" name=\"auto\"/><item index=\"1\"/></param>"
        "<param id=\"770\" value=\"1\"/></tab></style>",
        strWhy))
        << strWhy;
    // An empty LangText has no key at all, so each label must come from the style itself.
    const sensorctl::StyleLabels stLabels = sensorctl::labelStyle(objStyle, sensorctl::LangText());
    ASSERT_EQ(1u, stLabels.tabs.size());
    EXPECT_EQ("white_balance", stLabels.tabs[0].label.text);
    ASSERT_EQ(2u, stLabels.params.size());
    EXPECT_EQ("wb_mode", stLabels.params[0].label.text);
    EXPECT_TRUE(stLabels.params[0].label.fallback);
    EXPECT_EQ("auto", stLabels.params[0].choices[0].label.text);
    // The second item has no name, so its index stands in, as the id does for a parameter.
    EXPECT_EQ("1", stLabels.params[0].choices[1].label.text);
    EXPECT_EQ("770", stLabels.params[1].label.text);  // no name: the id
    EXPECT_EQ((std::vector<std::string>{"tab.white_balance", "param.wb_mode", "choice.wb_mode.auto",
                                        "choice.wb_mode.1", "param.770"}),
              stLabels.missing);
}

}  // namespace
