/*
 * Checks the parser that finds a hardware entry by model and code in an XML table and appends its
 * modules to a list. The fixture's list starts with one record, so each test can tell appending
 * from replacing, and a failure from a partial result. Tests write moduleConfig.xml first and then
 * call parse, which reads that file and fills the shared list. For bad files the reason is read
 * from captured stderr, after a prefix that names the path.
 */
#include <cstdio>
#include <vector>

#include "HostTest.h"
#include "ModuleConfigureParser.h"

namespace {

// IPC-B with code 0x21 stands here twice, so a parser that took the last match, or both, would
// return module 99. The note between modules 3 and 7 must be skipped without ending the search,
// and &amp; must arrive as a plain '&'.
const char kConfig[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<!-- module table of the factory -->
<moduleConfig>
  <hardware model="IPC-A" code="0x10">
    <module id="1" parameters="a" detail="(max_scheme=2)"/>
  </hardware>
  <hardware model="IPC-B" code="0x21">
    <module id="3" parameters="p&amp;3" detail="(max_scheme=4)(ir=1)"/>
    <note>not a module</note>
    <module id="7"/>
  </hardware>
  <hardware model="IPC-B" code="0x21">
    <module id="99"/>
  </hardware>
  <hardware model="IPC-C" code="0x30"/>
</moduleConfig>
)xml";

// `p_nDepth` elements, one inside the other, within a valid module.
std::string nestedConfig(int p_nDepth) {
    std::string strOpen, strClose;
    // Starts at 3 because moduleConfig, hardware and module are already three levels. A depth of
    // 64 adds 61 <x> elements, and 65 adds 62.
    for (int i = 3; i < p_nDepth; ++i) {
        strOpen += "<x>";
        strClose += "</x>";
    }
    return "<moduleConfig><hardware model=\"M\" code=\"C\"><module id=\"5\">" + strOpen + strClose +
           "</module></hardware></moduleConfig>";
}

class ModuleConfigTest : public HostTest {
  protected:
    // Results go to the fixture's list, so a second call within one test would append to what the
    // first one left.
    bool parse(const std::string& p_strModel, const std::string& p_strCode) {
        return ModuleConfigureParser::parse(path("moduleConfig.xml").c_str(), p_strModel, p_strCode,
                                            list);
    }
    static ModuleConfigure record(int p_nId, const std::string& p_strParameters,
                                  const std::string& p_strDetail) {
        ModuleConfigure objRecord;
        objRecord.setModuleId(p_nId);
        objRecord.setParameters(p_strParameters);
        objRecord.setDetail(p_strDetail);
        return objRecord;
    }
    // Compares field by field and names the record's index, so a failure tells which entry and
    // which field differ.
    static void expectRecord(const ModuleConfigure& p_objWant, const ModuleConfigure& p_objGot,
                             size_t p_nIndex) {
        EXPECT_EQ(p_objWant.getModuleId(), p_objGot.getModuleId()) << "record " << p_nIndex;
        EXPECT_EQ(p_objWant.getParameters(), p_objGot.getParameters()) << "record " << p_nIndex;
        EXPECT_EQ(p_objWant.getDetail(), p_objGot.getDetail()) << "record " << p_nIndex;
    }

    // The record every test starts with. A successful parse must leave it in front, and a refused
    // one must leave it alone.
    std::vector<ModuleConfigure> list{record(42, "kept", "kept")};
};

TEST_F(ModuleConfigTest, AppendsTheModulesOfTheFirstMatchingHardware) {
    write("moduleConfig.xml", kConfig);
    ASSERT_TRUE(parse("IPC-B", "0x21"));
    // The kept record comes first, then the modules in file order. Module 7 has only an id, which
    // shows that the other two attributes are optional.
    const ModuleConfigure want[] = {record(42, "kept", "kept"),
                                    record(3, "p&3", "(max_scheme=4)(ir=1)"), record(7, "", "")};
    ASSERT_EQ(3u, list.size());
    for (size_t i = 0; i < list.size(); ++i) expectRecord(want[i], list[i], i);
}

TEST_F(ModuleConfigTest, HardwareWithoutModulesGivesNoRecords) {
    write("moduleConfig.xml", kConfig);
    // An entry that exists but has no modules is a success that adds nothing, unlike an entry that
    // is not found.
    EXPECT_TRUE(parse("IPC-C", "0x30"));
    EXPECT_EQ(1u, list.size());
}

TEST_F(ModuleConfigTest, ModelAndCodeMustBothMatchExactly) {
    write("moduleConfig.xml", kConfig);
    // In the first pair both values occur in the table, but on different entries. The next three
    // differ from a real entry only in letter case or a trailing blank.
    const std::pair<std::string, std::string> misses[] = {
        {"IPC-B", "0x10"}, {"ipc-b", "0x21"}, {"IPC-B", "0X21"}, {"IPC-B ", "0x21"}, {"", ""}};
    for (const auto& miss : misses) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(parse(miss.first, miss.second)) << miss.first << "/" << miss.second;
        const std::string strErr = ::testing::internal::GetCapturedStderr();
        // The message quotes both values, which makes a stray blank such as the one in "IPC-B "
        // visible.
        EXPECT_NE(std::string::npos, strErr.find("no hardware with model \"" + miss.first +
                                                 "\" and code \"" + miss.second + "\""))
            << strErr;
        EXPECT_EQ(1u, list.size());
    }
}

struct BadCase {
    const char* szName;
    std::string strContent;  // "<missing>": no file at all
    std::string strReason;
};

TEST_F(ModuleConfigTest, RefusesBadFilesWithAClearMessage) {
    // Leaves two elements open, so a row that is meant to parse as XML has to add both end tags
    // itself.
    const std::string strHw = "<moduleConfig><hardware model=\"M\" code=\"C\">";
    // In the row with id "x3" the first module is valid, yet the list must not grow: modules are
    // handed over only once the whole hardware entry has been read. Positions in the messages
    // count from 1. The binary row states its length because a string built from the bare literal
    // would stop at the first zero byte.
    const BadCase cases[] = {
        {"missing", "<missing>", "cannot open (No such file or directory)"},
        {"empty", "", "does not parse"},
        {"cut short", strHw + "<module id=\"1\"/>", "does not parse"},
        {"mismatched end", strHw + "</module></moduleConfig>", "does not parse"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "does not parse"},
        {"ends inside a UTF-8 sequence", strHw + "<module id=\"1\" detail=\"\xe4\xb8", ""},
        {"wrong root", "<config><hardware model=\"M\" code=\"C\"/></config>",
         "the root element is not <moduleConfig>"},
        {"module without id", strHw + "<module/></hardware></moduleConfig>",
         "hardware \"M\" \"C\": module 1 of the hardware has no id"},
        {"id not a number",
         strHw + "<module id=\"1\"/><module id=\"x3\"/></hardware></moduleConfig>",
         "module 2 of the hardware has id \"x3\", not a decimal number"},
        {"too deep", nestedConfig(65), "elements nested deeper than 64 levels"},
        {"deep without closing",
         [] {
             // Never closed, so it would not parse either; the reason expected below shows that
             // the depth limit is applied first.
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "<a>";
             return s;
         }(),
         "elements nested deeper than 64 levels"},
    };
    for (const BadCase& row : cases) {
        // The row marked as missing relies on the removal at the end of the loop, which leaves no
        // file from an earlier row.
        if (row.strContent != "<missing>") write("moduleConfig.xml", row.strContent);
        const std::string strPath = path("moduleConfig.xml");
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(parse("M", "C")) << row.szName;
        const std::string strErr = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(0u, strErr.find("moduleConfig: " + strPath + ": "))
            << row.szName << ": " << strErr;
        EXPECT_NE(std::string::npos, strErr.find(row.strReason)) << row.szName << ": " << strErr;
        // An assertion that stops the test, because the next line reads list[0].
        ASSERT_EQ(1u, list.size()) << row.szName;
        EXPECT_EQ(42, list[0].getModuleId()) << row.szName;
        std::remove(strPath.c_str());
    }
}

TEST_F(ModuleConfigTest, SixtyFourLevelsAreAccepted) {
    // The deepest text accepted, one level below the 65 refused above. Together the two pin the
    // limit from both sides.
    write("moduleConfig.xml", nestedConfig(64));
    ASSERT_TRUE(parse("M", "C"));
    ASSERT_EQ(2u, list.size());
    // Index 0 is the kept record. Elements nested inside a module do not stop its id from being
    // read.
    EXPECT_EQ(5, list[1].getModuleId());
}

}  // namespace
