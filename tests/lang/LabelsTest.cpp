// Every tab, setting and choice that a style or a model rule of the sample
// tree can put on the page has a label in every language shipped.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <sstream>

#include "LangText.h"
#include "StyleLabels.h"

namespace {

// The build defines this path, so the folder is fixed at compile time.
const std::string kDir = SENSOR_SAMPLE_STYLE_DIR;

// A file that can't be opened gives an empty string and no failure here. It comes to light in the
// test, through the load or the check that the style has parameters.
std::string readFile(const std::string& p_strPath) {
    std::ifstream file(p_strPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A rule file is no style: its tabs are gathered into one.
std::string tabsOfRules(const std::string& p_strPath) {
    TiXmlDocument objDoc;
    objDoc.Parse(readFile(p_strPath).c_str(), nullptr, TIXML_ENCODING_UTF8);
    std::string strStyle = "<style>";
    // The rules are siblings at the top of the document, without one root around them. An
    // operation of any name is searched for tabs, and one without tab children adds nothing. Tabs
    // that occur in several rules are all kept.
    for (const TiXmlNode* pRule = objDoc.FirstChildElement("rule"); pRule;
         pRule = pRule->NextSiblingElement("rule"))
        for (const TiXmlElement* pOp = pRule->FirstChildElement(); pOp;
             pOp = pOp->NextSiblingElement())
            for (const TiXmlElement* pTab = pOp->FirstChildElement("tab"); pTab;
                 pTab = pTab->NextSiblingElement("tab")) {
                // A printer keeps adding to its buffer, so one shared between tabs would repeat
                // the earlier tabs in each text.
                TiXmlPrinter objPrinter;
                pTab->Accept(&objPrinter);
                strStyle += objPrinter.CStr();
            }
    return strStyle + "</style>";
}

// The parameter is a language tag, which is also the file's name before ".lang".
class LabelsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LabelsTest, EveryKeyOfEveryStyleHasALabel) {
    sensorctl::LangText stText;
    std::string strText, strWhy;
    ASSERT_TRUE(sensorctl::readLangFile(kDir + "/language/" + GetParam() + ".lang", strText, stText,
                                        strWhy))
        << strWhy;
    const std::pair<const char*, std::string> kStyles[] = {
        {"Style.xml", readFile(kDir + "/style/Style.xml")},
        {"Style_dome.xml", readFile(kDir + "/style/Style_dome.xml")},
        {"StyleDiversity.xml", tabsOfRules(kDir + "/styleDiversity/StyleDiversity.xml")},
        {"StyleDiversity_dome.xml", tabsOfRules(kDir + "/styleDiversity/StyleDiversity_dome.xml")},
    };
    for (const auto& style : kStyles) {
        sensorctl::StyleModel objStyle;
        ASSERT_TRUE(objStyle.load(style.second, strWhy)) << style.first << ": " << strWhy;
        const sensorctl::StyleLabels stLabels = sensorctl::labelStyle(objStyle, stText);
        // A style without parameters would pass the help check below without testing anything.
        EXPECT_FALSE(stLabels.params.empty()) << style.first;
        // The missing keys are joined so that one failure names them all.
        std::string strMissing;
        for (const std::string& strKey : stLabels.missing) strMissing += " " + strKey;
        EXPECT_TRUE(stLabels.missing.empty())
            << GetParam() << ".lang has no label for these keys of " << style.first << ":"
            << strMissing;
        for (const sensorctl::ParamLabel& stParam : stLabels.params)
            EXPECT_FALSE(stParam.help.empty())
                << GetParam() << ".lang: no help for " << stParam.name << " of " << style.first;
    }
}

// A gtest name can't hold the hyphen of "zh-CN", so the tags get names of their own. Every tag but
// "en" gets the same name, and gtest refuses duplicates, so a third language needs its own case
// here.
INSTANTIATE_TEST_SUITE_P(Shipped, LabelsTest, ::testing::Values("en", "zh-CN"),
                         [](const ::testing::TestParamInfo<std::string>& p_info) {
                             return p_info.param == "en" ? std::string("English")
                                                         : std::string("SimplifiedChinese");
                         });

}  // namespace
