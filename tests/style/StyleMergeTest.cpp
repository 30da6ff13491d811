// The diversity merge, checked on the tabs of the merged style.
#include <stdlib.h>
#include <string.h>
#include <tinyxml.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "FolderMount.h"
#include "ReportText.h"
#include "SensorFile.h"
#include "SensorTest.h"
#include "style/XmlParse.h"

namespace {

namespace fs = std::filesystem;

// Two tabs share the key "a"; each tab shows by the ids it holds.
const char* const kStyle =
    "<style><tab key=\"a\"><p id=\"1\" value=\"1\"/></tab>"
    "<tab key=\"b\"><p id=\"2\" value=\"2\"/></tab>"
    "<tab key=\"a\"><p id=\"3\" value=\"3\"/></tab></style>";

// "key(ids)" for each tab of the style, in order, or the parse failure.
std::string tabsOf(const char* p_szStyle) {
    TiXmlDocument objDoc;
    // A style that does not parse, or has no root, gives a text of its own. A root without tabs
    // gives an empty string instead, so the two cases stay apart in the expectations.
    if (!xml_load_mem(objDoc, p_szStyle) || !objDoc.RootElement()) return "<no style>";
    std::string strTabs;
    for (const TiXmlElement* pTab = objDoc.RootElement()->FirstChildElement(); pTab;
         pTab = pTab->NextSiblingElement()) {
        strTabs += strTabs.empty() ? "" : " ";
        // A tab without a key, like a child without an id, shows as a question mark. The ids
        // follow each other with no separator, so they are only clear while they have one digit.
        strTabs += std::string(pTab->Attribute("key") ? pTab->Attribute("key") : "?") + "(";
        for (const TiXmlElement* p = pTab->FirstChildElement(); p; p = p->NextSiblingElement())
            strTabs += p->Attribute("id") ? p->Attribute("id") : "?";
        strTabs += ")";
    }
    return strTabs;
}

// Owns the style text that mergeStyle works on. merge passes the address of szStyle, so the call
// can put another buffer there; whatever the pointer holds afterwards is freed by the next merge
// or by TearDown, and must therefore come from malloc or its relatives.
class StyleMergeTest : public SensorTest {
  protected:
    void TearDown() override {
        // Still null if the test merged nothing, which free accepts.
        free(szStyle);
        SensorTest::TearDown();
    }
    // Merges into a heap copy of the style, as the configuration holds it.
    std::string merge(const char* p_szDetail, const char* p_szDiversity,
                      const char* p_szStyle = kStyle) {
        ModuleConfig stConfig = {};
        // The structure starts zeroed and the copy leaves out the last byte, so the detail text is
        // terminated even when it fills the field.
        strncpy(stConfig.szDetail, p_szDetail, sizeof(stConfig.szDetail) - 1);
        free(szStyle);
        // strdup allocates with malloc, which matches the free calls of the fixture, and gives
        // mergeStyle a text that it may change, unlike the literal.
        szStyle = strdup(p_szStyle);
        return captureStdout(
            [&] { EXPECT_EQ(SNS_SUCCESS, mergeStyle(&stConfig, &szStyle, p_szDiversity)); });
    }
    char* szStyle = nullptr;
};

struct MergeCase {
    const char* szName;
    const char* szDetail;
    const char* szDiversity;
    const char* szTabs;
    const char* szCheck;                // expression of a failed check the merge makes, or null
    // Defaults to null, so rows that expect no failed check can leave it out. A row that names an
    // expression must name the function too, because the search builds its header from it.
    const char* szCheckFunc = nullptr;  // the function that makes it
};

std::ostream& operator<<(std::ostream& p_os, const MergeCase& p_row) {
    return p_os << p_row.szName << ": detail " << p_row.szDetail << ", diversity "
                << p_row.szDiversity;
}

class MergeTableTest : public StyleMergeTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTableTest, TabsAfterTheMerge) {
    const MergeCase& row = GetParam();
    const std::string strOut = merge(row.szDetail, row.szDiversity);
    EXPECT_EQ(row.szTabs, tabsOf(szStyle)) << row;
    // Exactly one report where the row names a check and none otherwise, so an additional report
    // fails the row even if the tabs are right.
    EXPECT_EQ(row.szCheck ? 1u : 0u, failedChecks(strOut)) << row << "\n" << strOut;
    if (row.szCheck) {
        EXPECT_TRUE(failedCheckIn(strOut, row.szCheckFunc, row.szCheck)) << row << "\n" << strOut;
    }
}

const char* const kAddN = "<AddAfter tab_key=\"b\"><tab key=\"n\"/></AddAfter>";

// A rule applies once as soon as one of its attributes matches the detail field of the same name,
// and a rule without attributes does not apply. The match is a substring search, so 3 is found in
// 13 and an empty value in anything. An operation works on the first tab with its key: after
// AddAfter puts b(5) behind b(2), Delete removes b(2) and b(5) stays. Rules run in order on the
// changed style, so deleting a in two rules removes a(1) and then a(3).
INSTANTIATE_TEST_SUITE_P(
    Rules, MergeTableTest,
    ::testing::Values(
        MergeCase{"value listed", "(x=2)", "<rule x=\"1,2\"><Delete tab_key=\"b\"/></rule>",
                  "a(1) a(3)", nullptr},
        MergeCase{"substring, 3 in 13", "(x=3)", "<rule x=\"13\"><Delete tab_key=\"b\"/></rule>",
                  "a(1) a(3)", nullptr},
        MergeCase{"empty detail value matches all", "(x=)",
                  "<rule x=\"9\"><Delete tab_key=\"b\"/></rule>", "a(1) a(3)", nullptr},
        MergeCase{"value not listed", "(x=4)", "<rule x=\"1,2\"><Delete tab_key=\"b\"/></rule>",
                  "a(1) b(2) a(3)", nullptr},
        MergeCase{"field absent", "(y=1)", "<rule x=\"1\"><Delete tab_key=\"b\"/></rule>",
                  "a(1) b(2) a(3)", nullptr},
        MergeCase{
            "two conditions hold, applied once", "(x=1)(y=1)",
            "<rule x=\"1\" y=\"1\"><AddAfter tab_key=\"b\"><tab key=\"n\"/></AddAfter></rule>",
            "a(1) b(2) n() a(3)", nullptr},
        MergeCase{"second condition holds", "(y=1)",
                  "<rule x=\"1\" y=\"1\"><Delete tab_key=\"b\"/></rule>", "a(1) a(3)", nullptr},
        MergeCase{"rule without attributes", "(x=1)", "<rule><Delete tab_key=\"b\"/></rule>",
                  "a(1) b(2) a(3)", nullptr},
        MergeCase{"Modify replaces the first tab in place", "(x=1)",
                  "<rule x=\"1\"><Modify tab_key=\"a\"><tab key=\"m\"><p id=\"9\" value=\"9\"/>"
                  "</tab></Modify></rule>",
                  "m(9) b(2) a(3)", nullptr},
        MergeCase{"AddAfter then Delete of the same key", "(x=1)",
                  "<rule x=\"1\"><AddAfter tab_key=\"b\"><tab key=\"b\"><p id=\"5\" value=\"5\"/>"
                  "</tab></AddAfter><Delete tab_key=\"b\"/></rule>",
                  "a(1) b(5) a(3)", nullptr},
        MergeCase{
            "operations see earlier rules", "(x=1)",
            "<rule x=\"1\"><Delete tab_key=\"a\"/></rule><rule x=\"1\"><Delete tab_key=\"a\"/>"
            "</rule>",
            "b(2)", nullptr},
        MergeCase{"letter case of the operation", "(x=1)",
                  "<rule x=\"1\"><modify tab_key=\"a\"><tab key=\"m\"/></modify><DELETE "
                  "tab_key=\"b\"/></rule>",
                  "a(1) b(2) a(3)", nullptr},
        MergeCase{"letter case of the tab key", "(x=1)",
                  "<rule x=\"1\"><Delete tab_key=\"B\"/></rule>", "a(1) b(2) a(3)", nullptr},
        MergeCase{"no such tab", "(x=1)", "<rule x=\"1\"><Delete tab_key=\"z\"/></rule>",
                  "a(1) b(2) a(3)", nullptr},
        MergeCase{"operation without tab_key", "(x=1)", "<rule x=\"1\"><Delete/></rule>",
                  "a(1) b(2) a(3)", nullptr},
        MergeCase{"Modify without a new tab is skipped", "(x=1)",
                  "<rule x=\"1\"><Modify tab_key=\"a\"/><Delete tab_key=\"b\"/></rule>",
                  "a(1) a(3)", "NULL != p_pNewTab", "updateStyleTab"},
        MergeCase{"AddAfter without a new tab is skipped", "(x=1)",
                  "<rule x=\"1\"><AddAfter tab_key=\"a\"/></rule>", "a(1) b(2) a(3)",
                  "NULL != p_pNewTab", "updateStyleTab"},
        MergeCase{"applying rule without operations", "(x=1)",
                  "<rule x=\"1\"/><rule x=\"1\"><Delete tab_key=\"b\"/></rule>", "a(1) a(3)",
                  "NULL != (node_second = node_first->FirstChildElement())", "mergeStyle"}),
    [](const ::testing::TestParamInfo<MergeCase>& p_info) { return std::to_string(p_info.index); });

TEST_F(StyleMergeTest, MergedTextComesBackFromTheTemporaryFile) {
    // The info lines searched for below are printed at this level. It has to be set before the
    // merge, whose output is captured.
    root->setDebugSign("7\n");
    const std::string strOut =
        merge("(x=1)", (std::string("<rule x=\"1\">") + kAddN + "</rule>").c_str());
    EXPECT_EQ(root->read("/tmp/merge_style.xml"), std::string(szStyle));
    EXPECT_EQ("a(1) b(2) n() a(3)", tabsOf(szStyle));
    // The printed document, in magenta, at level 7.
    TiXmlDocument objDoc;
    // The log holds the printed document. Parsing the merged text and printing it again gives the
    // text to look for, so the test does not spell out the library's layout.
    ASSERT_TRUE(xml_load_mem(objDoc, szStyle));
    EXPECT_NE(std::string::npos,
              strOut.find("\33[0m\33[35m[sensor info] file:SensorFile.cpp fun:mergeStyle"))
        << strOut;
    EXPECT_NE(std::string::npos, strOut.find(xml_get_string(objDoc) + "\n")) << strOut;
    EXPECT_NE(std::string::npos, strOut.find("modi_attr->Name()(x), modi_attr->Value()(1)\n"));
}

TEST_F(StyleMergeTest, ConditionsThatFailAreReportedWithTheFieldValue) {
    root->setDebugSign("7\n");
    // The rule lists 1,2 and the detail says 4. The report must name the attribute with its list
    // and also the field's own value, the part that tells a reader why the rule was passed over.
    const std::string strOut = merge("(x=4)", "<rule x=\"1,2\"><Delete tab_key=\"b\"/></rule>");
    EXPECT_NE(std::string::npos,
              strOut.find("modi_attr->Name()(x), modi_attr->Value()(1,2) nVal(4)\n"))
        << strOut;
}

TEST_F(StyleMergeTest, EmptyDiversityStillReloadsTheStyle) {
    const std::string strOut = merge("(x=1)", "");
    EXPECT_EQ("a(1) b(2) a(3)", tabsOf(szStyle));
    // Compared as text, since one side is a std::string. The tabs are the same, yet the characters
    // differ because the style has been through the parser and the printer.
    EXPECT_NE(kStyle, std::string(szStyle)) << "the library's own layout";
    EXPECT_EQ(root->read("/tmp/merge_style.xml"), std::string(szStyle));
    // An empty diversity text fails two checks in turn, the load and then the search for a root
    // element. Neither stops the call, which still returns success.
    EXPECT_TRUE(failedCheckIn(strOut, "mergeStyle",
                              "doc_style_div.LoadMem(ui_styleDiversity, TIXML_ENCODING_UTF8)"));
    EXPECT_TRUE(
        failedCheckIn(strOut, "mergeStyle", "NULL != (node_first = doc_style_div.RootElement())"));
}

// What the parser made of a broken style is merged and saved all the same.
TEST_F(StyleMergeTest, BrokenStyleKeepsWhatWasParsed) {
    // Neither the second tab nor the root is closed. The load fails its check, but both tabs are
    // already in the document, so deleting b works and c remains.
    const std::string strOut = merge("(x=1)", "<rule x=\"1\"><Delete tab_key=\"b\"/></rule>",
                                     "<style><tab key=\"b\"/><tab key=\"c\">");
    EXPECT_EQ("c()", tabsOf(szStyle));
    EXPECT_EQ(1u, failedChecks(strOut)) << strOut;
    EXPECT_TRUE(
        failedCheckIn(strOut, "mergeStyle", "doc_style.LoadMem(*ui_style, TIXML_ENCODING_UTF8)"));
}

TEST_F(StyleMergeTest, UnparsedStyleLeavesAnEmptyText) {
    const std::string strOut =
        merge("(x=1)", "<rule x=\"1\"><Delete tab_key=\"b\"/></rule>", "junk");
    // The text holds no element, so nothing is left to print. The result is an empty string and
    // not a null pointer, and the merge still returns success, as merge itself checks.
    EXPECT_STREQ("", szStyle);
    EXPECT_EQ("", root->read("/tmp/merge_style.xml"));
    EXPECT_TRUE(
        failedCheckIn(strOut, "mergeStyle", "doc_style.LoadMem(*ui_style, TIXML_ENCODING_UTF8)"));
}

TEST_F(StyleMergeTest, StyleWithoutTabs) {
    const std::string strOut =
        merge("(x=1)", "<rule x=\"1\"><Delete tab_key=\"b\"/></rule>", "<style/>");
    // The root exists but has no child to search, which updateStyleTab reports. The result has a
    // root, so tabsOf gives an empty string and not its parse failure text.
    EXPECT_TRUE(failedCheckIn(strOut, "updateStyleTab",
                              "NULL != (tab_node = doc_style->RootElement()->FirstChildElement())"))
        << strOut;
    EXPECT_EQ("", tabsOf(szStyle));
}

const char* const kMergeFile = "/tmp/merge_style.xml";
const char* const kDeleteB = "<rule x=\"1\"><Delete tab_key=\"b\"/></rule>";

// The names in the merge file's folder, so that a left-over temporary file shows.
std::string namesIn(const std::string& p_strDir) {
    std::string strNames;
    // The iterator gives the names in no fixed order, so a comparison with a whole string is only
    // possible where one entry is expected. Each name is followed by a space, the last one too.
    for (const auto& objEntry : fs::directory_iterator(p_strDir))
        strNames += objEntry.path().filename().string() + " ";
    return strNames;
}

struct MergeFileFault {
    const char* szName;
    // Empty for the full folder, which needs an object that lives as long as the test and is
    // therefore set up in the test body.
    std::function<void(const DeviceRoot&)> fnPrepare;
    // The system's own text for the error, expected in the output after a colon and a space.
    const char* szError;
};

std::ostream& operator<<(std::ostream& p_os, const MergeFileFault& p_row) {
    return p_os << p_row.szName;
}

class MergeFileFaultTest : public StyleMergeTest,
                           public ::testing::WithParamInterface<MergeFileFault> {};

// The copy in /tmp is only for looking at: failing to save it changes nothing
// of the style, which is reported and kept from memory.
TEST_P(MergeFileFaultTest, StyleIsTheMergeAllTheSame) {
    const MergeFileFault& row = GetParam();
    // Declared outside the branch so that the mount is still in place during the merge and the
    // checks after it.
    std::unique_ptr<FolderMount> pFull;
    if (row.fnPrepare) {
        row.fnPrepare(*root);
    } else {
        pFull = std::make_unique<FolderMount>(root->path("/tmp"), FolderMount::Full);
        // Mounting needs rights that an ordinary user may lack. The row is then skipped, and the
        // macro leaves the test here.
        if (!pFull->mounted()) GTEST_SKIP() << "no right to mount a tmpfs";
    }
    const std::string strOut = merge("(x=1)", kDeleteB);
    // The same tabs as after a successful save: the error reaches the output, but neither the
    // return value nor the style.
    EXPECT_EQ("a(1) a(3)", tabsOf(szStyle)) << row;
    EXPECT_TRUE(failedCheckIn(strOut, "mergeStyle",
                              "0 == merge_file_save(\"/tmp/merge_style.xml\", strMerged)"))
        << row << "\n"
        << strOut;
    EXPECT_NE(std::string::npos, strOut.find(std::string(": ") + row.szError)) << row << strOut;
    // The first row removes the folder, and listing a folder that is not there would throw.
    if (fs::is_directory(root->path("/tmp"))) {
        // The dot at the end matters: it matches a temporary name built on the target's name, but
        // not merge_style.xml itself, which in one row is a folder that stays.
        EXPECT_EQ(std::string::npos, namesIn(root->path("/tmp")).find("merge_style.xml."))
            << row << ": " << namesIn(root->path("/tmp"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MergeFile, MergeFileFaultTest,
    ::testing::Values(MergeFileFault{"folder missing",
                                     [](const DeviceRoot& d) { fs::remove_all(d.path("/tmp")); },
                                     "No such file or directory"},
                      MergeFileFault{"a folder in its place",
                                     [](const DeviceRoot& d) {
                                         // A file cannot be renamed onto a folder, so the save
                                         // gets as far as its last step and fails there. That
                                         // makes this the row in which a temporary file has to be
                                         // cleared away.
                                         fs::create_directories(d.path(kMergeFile) + "/inside");
                                     },
                                     "Is a directory"},
                      MergeFileFault{"folder full", nullptr, "No space left on device"}),
    [](const ::testing::TestParamInfo<MergeFileFault>& p_info) {
        return std::to_string(p_info.index);
    });

// Another local process may place a link or its own text at the fixed name.
TEST_F(StyleMergeTest, MergeFileIsReplacedNeverFollowedNorReadBack) {
    root->write("/mnt/mtd/victim", "precious");
    // Had the save opened the fixed name for writing, it would have gone through the link and
    // overwritten the other file.
    fs::create_symlink(root->path("/mnt/mtd/victim"), root->path(kMergeFile));
    const std::string strOut = merge("(x=1)", kDeleteB);
    EXPECT_EQ("precious", root->read("/mnt/mtd/victim"));
    // Renaming onto a link replaces the link itself, so the name must now belong to a regular file
    // with the merged text.
    EXPECT_FALSE(fs::is_symlink(root->path(kMergeFile)));
    EXPECT_EQ(root->read(kMergeFile), std::string(szStyle));
    EXPECT_EQ("a(1) a(3)", tabsOf(szStyle));
    // The one entry allowed in the folder, with the space that namesIn adds; a temporary file left
    // behind would make the text longer.
    EXPECT_EQ("merge_style.xml ", namesIn(root->path("/tmp")));
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

// A merge cut short leaves its temporary file; the next one removes those of
// its own names, reports each, and leaves what is not a file or not its own.
TEST_F(StyleMergeTest, MergeRemovesTheTemporaryFilesOfCutMerges) {
    root->write("/tmp/merge_style.xml.a1B2c3", "<cut/>");
    root->write("/tmp/merge_style.xml.ZZZZZZ", "<cut/>");
    fs::create_directories(root->path("/tmp/merge_style.xml.dir123"));
    root->write("/mnt/mtd/victim", "precious");
    fs::create_symlink(root->path("/mnt/mtd/victim"), root->path("/tmp/merge_style.xml.link12"));
    for (const char* szKept : {"/tmp/merge_style.xml.bak", "/tmp/merge_style.xml.1234567",
                               "/tmp/merge_style.xml.ab-cd1", "/tmp/other.xml.a1B2c3"})
        root->write(szKept, "mine");
    const std::string strOut = merge("(x=1)", kDeleteB);
    EXPECT_EQ("a(1) a(3)", tabsOf(szStyle));
    EXPECT_FALSE(root->exists("/tmp/merge_style.xml.a1B2c3"));
    EXPECT_FALSE(root->exists("/tmp/merge_style.xml.ZZZZZZ"));
    for (const char* szName : {"merge_style.xml.a1B2c3", "merge_style.xml.ZZZZZZ"})
        EXPECT_NE(std::string::npos,
                  strOut.find(std::string(szName) +
                              ": a temporary file of a merge that was cut short, removed"))
            << szName << "\n"
            << strOut;
    for (const char* szName : {"merge_style.xml.dir123", "merge_style.xml.link12"})
        EXPECT_NE(std::string::npos, strOut.find(std::string(szName) + ": a temporary file of a "
                                                                       "merge that was cut short, "
                                                                       "not a file, left alone"))
            << szName << "\n"
            << strOut;
    EXPECT_TRUE(fs::is_directory(root->path("/tmp/merge_style.xml.dir123")));
    EXPECT_TRUE(fs::is_symlink(root->path("/tmp/merge_style.xml.link12")));
    EXPECT_EQ("precious", root->read("/mnt/mtd/victim"));
    for (const char* szKept : {"/tmp/merge_style.xml.bak", "/tmp/merge_style.xml.1234567",
                               "/tmp/merge_style.xml.ab-cd1", "/tmp/other.xml.a1B2c3"})
        EXPECT_EQ("mine", root->read(szKept)) << szKept;
}

}  // namespace
