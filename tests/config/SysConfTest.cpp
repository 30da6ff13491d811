// System configuration start-up and release on small device trees.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "ModuleConfigureParser.h"
#include "ReportText.h"
#include "SensorTest.h"
#include "sensor.h"

namespace {

// Exercises initSysConf and uinitSysConf on a tiny device tree written by SetUp. The device type
// in machineinfo.ini selects a style file and a diversity file, and the module's detail text
// decides whether the diversity rule is merged in; each file carries its own marker, so the text
// returned by style shows what was chosen. Tests change the tree or objModule first and then call
// init, which returns the captured output to be searched for reports. The result lives in the
// global g_stSysConf, which TearDown releases after each test.
const char* const kMachineInfo = "/mnt/mtd/code/factory_setting/machineinfo.ini";
const char* const kStyleDir = "/hd1/moduleConfig/sensorConfig/style/";
const char* const kDiversityDir = "/hd1/moduleConfig/sensorConfig/styleDiversity/";

class SysConfTest : public SensorTest {
  protected:
    void SetUp() override {
        SensorTest::SetUp();
        // Camera is the starting point; tests for another type rewrite the file before init.
        setDeviceType("1");
        // Each file names itself, so the merged style shows which two were taken.
        root->write(std::string(kStyleDir) + "Style.xml",
                    "<style name=\"camera\"><tab key=\"a\"/></style>");
        root->write(std::string(kStyleDir) + "Style_dome.xml",
                    "<style name=\"dome\"><tab key=\"a\"/></style>");
        root->write(
            std::string(kDiversityDir) + "StyleDiversity.xml",
            "<rule ir=\"1\"><AddAfter tab_key=\"a\"><tab key=\"camera_rule\"/></AddAfter></rule>");
        root->write(
            std::string(kDiversityDir) + "StyleDiversity_dome.xml",
            "<rule ir=\"1\"><AddAfter tab_key=\"a\"><tab key=\"dome_rule\"/></AddAfter></rule>");
        objModule.setModuleId(3);
        objModule.setParameters("sensor=IMX307");
        // Two settings for two purposes: max_scheme sets the number of schemes, and ir=1 makes the
        // diversity rule apply.
        objModule.setDetail("(max_scheme=6)(ir=1)");
    }
    void TearDown() override {
        // Frees the texts that init allocated, so the next test does not inherit them.
        uinitSysConf(&g_stSysConf);
        SensorTest::TearDown();
    }
    // Writes the whole file anew, so the model and code stay the same and just the type varies.
    void setDeviceType(const std::string& p_strType) const {
        root->write(kMachineInfo,
                    "devicetype=" + p_strType + "\nhardwaremodel=IPC\nhardwarecode=0x1\n");
    }
    std::string init() {
        // Success is expected here for every test, even those with missing or oversized files:
        // such faults are reported in the output and do not fail the start-up.
        return captureStdout([&] { EXPECT_EQ(SNS_SUCCESS, initSysConf(objModule, &g_stSysConf)); });
    }
    std::string style() const { return g_stSysConf.szUIStyle ? g_stSysConf.szUIStyle : "<null>"; }

    ModuleConfigure objModule;
};

TEST_F(SysConfTest, CopiesTheModuleRecord) {
    // Filling the structure with a nonzero pattern makes a field that init forgets to write stand
    // out, such as the language count and table expected to be 0 and null below.
    memset(&g_stSysConf, 0x5A, sizeof(g_stSysConf));
    // The pattern would make an invalid pointer here, so the style starts as null.
    g_stSysConf.szUIStyle = nullptr;
    const std::string strOut = init();
    EXPECT_EQ(3, g_stSysConf.moduleConfig.nModuleId);
    EXPECT_STREQ("xxx", g_stSysConf.moduleConfig.szSpare1);
    EXPECT_STREQ("xxx", g_stSysConf.moduleConfig.szSpare2);
    EXPECT_STREQ("sensor=IMX307", g_stSysConf.moduleConfig.szParameters);
    EXPECT_STREQ("(max_scheme=6)(ir=1)", g_stSysConf.moduleConfig.szDetail);
    EXPECT_EQ(6u, g_stSysConf.nSchemeSum);
    EXPECT_EQ(1, g_stSysConf.nDeviceType);
    EXPECT_EQ(0u, g_stSysConf.nLanguageSum);
    EXPECT_EQ(nullptr, g_stSysConf.pstLanguage);
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
}

// A device type as written in the file, the number it becomes, the markers expected in the merged
// style, and whether the type is reported as wrong.
struct TypeCase {
    const char* szType;
    int nType;
    const char* szStyleName;
    const char* szRuleTab;
    bool bReported;
};

std::ostream& operator<<(std::ostream& p_os, const TypeCase& p_row) {
    return p_os << "devicetype " << p_row.szType;
}

class DeviceTypeTest : public SysConfTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DeviceTypeTest, ChoosesStyleAndDiversity) {
    const TypeCase& row = GetParam();
    setDeviceType(row.szType);
    const std::string strOut = init();
    EXPECT_EQ(row.nType, g_stSysConf.nDeviceType) << row;
    // This marker proves which style file was loaded; the next one proves that the matching
    // diversity file was merged into it.
    EXPECT_NE(std::string::npos, style().find(std::string("name=\"") + row.szStyleName + "\""))
        << row << "\n"
        << style();
    EXPECT_NE(std::string::npos, style().find(std::string("key=\"") + row.szRuleTab + "\""))
        << row << "\n"
        << style();
    // A wrong type must cause exactly one report, so choosing the dome files for it may not
    // trigger further ones.
    EXPECT_EQ(row.bReported ? 1u : 0u, failedChecks(strOut)) << row << "\n" << strOut;
    if (row.bReported) {
        EXPECT_NE(std::string::npos,
                  strOut.find(failedCheck("DEVICE_TYPE_CAMERA == p_stSysConf->nDeviceType || "
                                          "DEVICE_TYPE_DOME == p_stSysConf->nDeviceType")))
            << row;
        EXPECT_NE(std::string::npos,
                  strOut.find(checkDetail("machineinfo, devicetype(" + std::string(row.szType) +
                                          ") error, must be 1 or 4\n")))
            << row;
    }
}

// Type 2 is neither camera nor dome: it keeps its number, is reported, and still gets the dome
// files.
INSTANTIATE_TEST_SUITE_P(Types, DeviceTypeTest,
                         ::testing::Values(TypeCase{"1", 1, "camera", "camera_rule", false},
                                           TypeCase{"4", 4, "dome", "dome_rule", false},
                                           TypeCase{"2", 2, "dome", "dome_rule", true}),
                         [](const ::testing::TestParamInfo<TypeCase>& p_info) {
                             return std::string("type") + p_info.param.szType;
                         });

struct SchemeCase {
    const char* szDetail;
    u32 nSchemeSum;
};

std::ostream& operator<<(std::ostream& p_os, const SchemeCase& p_row) {
    return p_os << "detail \"" << p_row.szDetail << "\"";
}

class SchemeSumTest : public SysConfTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeSumTest, FromTheDetailField) {
    // Replaces the detail from SetUp, and must come before init, which reads it.
    objModule.setDetail(GetParam().szDetail);
    init();
    EXPECT_EQ(GetParam().nSchemeSum, g_stSysConf.nSchemeSum) << GetParam();
}

// Without a complete max_scheme entry the count is 4, and that includes the last row, whose
// bracket is never closed. An explicit 0 is kept and not replaced by the 4. In `6a` the leading
// digits count, giving 6.
INSTANTIATE_TEST_SUITE_P(Details, SchemeSumTest,
                         ::testing::Values(SchemeCase{"", 4}, SchemeCase{"(lens=0)(ir=1)", 4},
                                           SchemeCase{"(max_scheme=0)", 0},
                                           SchemeCase{"(max_scheme=6a)", 6},
                                           SchemeCase{"(ir=1)(max_scheme=12)", 12},
                                           SchemeCase{"(max_scheme=8", 4}));

TEST_F(SysConfTest, TextsLongerThanTheirFieldsAreCut) {
    // The entry takes 14 characters, so with 600 more the text has 614, the number quoted in the
    // report.
    objModule.setDetail("(max_scheme=2)" + std::string(600, 'd'));
    objModule.setParameters(std::string(300, 'p'));
    const std::string strOut = init();
    // The field holds 512 bytes, of which one is the closing null; the 256 bytes for the
    // parameters leave 255 in the same way.
    EXPECT_EQ(511u, strlen(g_stSysConf.moduleConfig.szDetail));
    EXPECT_EQ(255u, strlen(g_stSysConf.moduleConfig.szParameters));
    // The entry stands at the front of the text, so the long tail does not disturb the scheme
    // count.
    EXPECT_EQ(2u, g_stSysConf.nSchemeSum);
    EXPECT_NE(std::string::npos, strOut.find(checkDetail("detail of 614 characters cut to 511\n")))
        << strOut;
    EXPECT_NE(std::string::npos,
              strOut.find(checkDetail("parameters of 300 characters cut to 255\n")));
    // Both checks belong to the start-up: their headers name it.
    EXPECT_EQ(2u, countOf(strOut, "[sensor assert] file:sensor.cpp fun:initSysConf line:"))
        << strOut;
    EXPECT_NE(std::string::npos,
              strOut.find(failedCheck("p_objModuleConfigure.getDetail().size() < "
                                      "sizeof(p_stSysConf->moduleConfig.szDetail)")));
    EXPECT_NE(std::string::npos,
              strOut.find(failedCheck("p_objModuleConfigure.getParameters().size() < "
                                      "sizeof(p_stSysConf->moduleConfig.szParameters)")));
}

TEST_F(SysConfTest, MissingMachineInfoTakesTheDomeFiles) {
    // With no file to read, the type remains 0. That is reported as a second fault after the
    // failed parse, and as with type 2 the dome files are taken.
    root->remove(kMachineInfo);
    const std::string strOut = init();
    EXPECT_NE(std::string::npos,
              strOut.find(failedCheck("SystemInfoParser::parseMachineInfo(\"/mnt/mtd/code/"
                                      "factory_setting/machineinfo.ini\", machineInfo)")))
        << strOut;
    EXPECT_NE(std::string::npos,
              strOut.find(checkDetail("machineinfo, devicetype(0) error, must be 1 or 4\n")));
    EXPECT_NE(std::string::npos, style().find("name=\"dome\""));
}

TEST_F(SysConfTest, MissingStyleGivesAnEmptyText) {
    root->remove(std::string(kStyleDir) + "Style.xml");
    const std::string strOut = init();
    // Empty, not the `<null>` that style returns for a null pointer: readers of the configuration
    // still get a valid text.
    EXPECT_EQ("", style());
    EXPECT_NE(std::string::npos,
              strOut.find(failedCheck("loadFromFile(strStyleFileName.c_str(), "
                                      "p_stSysConf->szUIStyle, "
                                      "getFileLen(strStyleFileName.c_str())) > 0")))
        << strOut;
    // getFileLen is evaluated as an argument of the failed load, and it reports the missing file
    // by a check of its own.
    EXPECT_NE(std::string::npos, strOut.find(failedCheck("file.open(file_name)")))
        << "the length query names the file too";
}

TEST_F(SysConfTest, MissingDiversityLeavesTheStyleUnmerged) {
    // Just the camera's diversity file goes; its style file is still there and must be used as it
    // is.
    root->remove(std::string(kDiversityDir) + "StyleDiversity.xml");
    const std::string strOut = init();
    EXPECT_NE(std::string::npos, style().find("name=\"camera\""));
    EXPECT_EQ(std::string::npos, style().find("camera_rule"));
    EXPECT_NE(std::string::npos, strOut.find(failedCheck(
                                     "loadFromFile(strStyleDivFileName.c_str(), ui_styleDiversity, "
                                     "getFileLen(strStyleDivFileName.c_str())) > 0")))
        << strOut;
}

// A broken file must not decide how much memory the host gives away.
TEST_F(SysConfTest, OversizedStyleIsRefused) {
    const std::string strPath = root->path(std::string(kStyleDir) + "Style.xml");
    // truncate also lengthens a file. It grows to 17,825,792 bytes, the added part reading as
    // zeros, without the test having to write them.
    ASSERT_EQ(0, truncate(strPath.c_str(), 17 * 1024 * 1024));
    const std::string strOut = init();
    // The refused file is treated like a missing one: the style is empty and init still succeeds.
    EXPECT_EQ("", style());
    EXPECT_NE(std::string::npos, strOut.find(failedCheck("p_nLen <= SNS_TEXT_MAX_LEN"))) << strOut;
}

TEST_F(SysConfTest, ReleaseFreesAndClearsTheTexts) {
    // Gives the configuration a loaded style, so the release has a text to free besides the
    // table's.
    init();
    // The texts come from strdup because uinitSysConf frees them; literals would not survive that.
    // The null in the second row checks that a language with one text missing is released as well.
    UILanguage astTable[2] = {{1, "", strdup("lang"), strdup("common")},
                              {2, "", nullptr, strdup("c2")}};
    g_stSysConf.pstLanguage = astTable;
    g_stSysConf.nLanguageSum = 2;
    uinitSysConf(&g_stSysConf);
    EXPECT_EQ(nullptr, g_stSysConf.szUIStyle);
    for (const UILanguage& stLanguage : astTable) {
        EXPECT_EQ(nullptr, stLanguage.szUILanguage) << stLanguage.nLanguageId;
        EXPECT_EQ(nullptr, stLanguage.szUICommon) << stLanguage.nLanguageId;
    }
    // The table is a local array here, so the release may clear the texts inside it but must not
    // free the table.
    EXPECT_EQ(astTable, g_stSysConf.pstLanguage) << "the table itself is its owner's";
    // Detaches the local table before it goes out of scope; TearDown calls uinitSysConf once more
    // and would otherwise walk through a dead array.
    g_stSysConf.pstLanguage = nullptr;
    g_stSysConf.nLanguageSum = 0;
}

TEST_F(SysConfTest, InitAfterReleaseStartsAfresh) {
    init();
    uinitSysConf(&g_stSysConf);
    // The new detail has a different scheme count and lacks ir=1, so a value left from the first
    // start would show in either check.
    objModule.setDetail("(max_scheme=1)");
    init();
    EXPECT_EQ(1u, g_stSysConf.nSchemeSum);
    // Without ir=1 the rule no longer matches and its tab must be absent, which shows that the
    // style was loaded and merged anew.
    EXPECT_EQ(std::string::npos, style().find("camera_rule")) << "(ir=1) is gone";
}

}  // namespace
