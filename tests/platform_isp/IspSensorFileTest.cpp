// The simulated sensor read from its description file: what a good file sets,
// and that a bad one is refused with its reason and changes nothing.
#include <fstream>

#include "DeviceRoot.h"
#include "IspTest.h"
#include "isp_sim_file.h"

namespace {

// Writes each description under the device root and returns the path there for loadSensorFile().
// Every text goes to the same name, so a second write in one test replaces the first.
class IspSensorFileTest : public IspTest {
  protected:
    std::string write(const std::string& p_strText) {
        root.write("/sim/sensor.xml", p_strText);
        return root.path("/sim/sensor.xml");
    }
    // Asks through the device call rather than a test control, so a test sees the version that a
    // program would get.
    static std::string version() {
        char szText[IA_CAMERA_VERSION_LEN] = {0};
        call(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, szText);
        return szText;
    }
    DeviceRoot root;
};

TEST_F(IspSensorFileTest, SetsDynamicParametersVersionAndLens) {
    std::string strError;
    // The second dynamic command has an empty list of valid indexes and no default, and the file
    // is still accepted.
    ASSERT_TRUE(isp_sim::loadSensorFile(
        write("<sensor version=\"X-1\"><dynamic cmd=\"16\" default=\"2\" valid=\"0,2\"/>"
              "<dynamic cmd=\"768\" valid=\"\"/>"
              "<lens zoom_min=\"100\" zoom_max=\"200\" zoom_step=\"50\" "
              "focus_default=\"7\"/></sensor>"),
        strError))
        << strError;
    ia_dynamic_params_cmds_st stList{};
    ASSERT_EQ(call(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &stList), 0);
    ASSERT_EQ(stList.cmd_cnt, 2);
    EXPECT_EQ(stList.cmd_list[0], 16u);
    EXPECT_EQ(stList.cmd_list[1], 768u);
    ia_dynamic_params_attr_st stAttr{};
    ASSERT_EQ(call(16, IA_CMD_OPT_GET_PARAM_RNAGE, &stAttr), 0);
    EXPECT_EQ(stAttr.default_value, 2);
    ASSERT_EQ(stAttr.valid_index_num, 2);
    EXPECT_EQ(stAttr.valid_index[1], 2);
    EXPECT_EQ(version(), "X-1");
    EXPECT_EQ(get(IA_CMD_MZ_POSITION), 100u) << "a new lens starts at its widest";
    EXPECT_EQ(get(IA_CMD_MF_POSITION), 7u);
    // Three steps of 50 from 100 give 150, 200 and then 250, which is held at the file's zoom_max
    // of 200.
    uint32_t nStep = 1;
    call(IA_CMD_ZOOM_IN, IA_CMD_OPT_SET, &nStep);
    call(IA_CMD_ZOOM_IN, IA_CMD_OPT_SET, &nStep);
    call(IA_CMD_ZOOM_IN, IA_CMD_OPT_SET, &nStep);
    EXPECT_EQ(get(IA_CMD_MZ_POSITION), 200u) << "steps of the file's size, held in its range";
    EXPECT_EQ(isp_sim::lens().focusMax, isp_sim::kFocusMax)
        << "an attribute left out keeps its default";
}

// Holds bare pointers, so the texts must outlive the tests. That is why the generated ones below
// are constants at namespace scope and not temporaries.
struct BadFile {
    const char* text;
    const char* reason;  // part of the error
};

class IspSensorFileBadTest : public IspSensorFileTest,
                             public ::testing::WithParamInterface<BadFile> {};

// Some rows have good entries ahead of the bad one, such as 16 acceptable commands before a
// seventeenth. Nothing may be applied until the whole file has been checked, so the command list,
// the version and the lens must all still be at their defaults.
TEST_P(IspSensorFileBadTest, IsRefusedAndChangesNothing) {
    std::string strError;
    EXPECT_FALSE(isp_sim::loadSensorFile(write(GetParam().text), strError)) << GetParam().text;
    EXPECT_NE(strError.find(GetParam().reason), std::string::npos) << strError;
    EXPECT_NE(strError.find("sensor.xml: "), std::string::npos) << "names the file: " << strError;
    ia_dynamic_params_cmds_st stList{};
    call(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &stList);
    EXPECT_EQ(stList.cmd_cnt, 0);
    EXPECT_EQ(version(), isp_sim::kDefaultVersionText);
    EXPECT_EQ(isp_sim::lens().zoomMax, isp_sim::kZoomMax);
}

// The 100 elements are also left open, so the text would fail to parse as well. The row expects
// the depth as the reason, which means depth has to be checked first.
std::string deep() {
    std::string strText = "<sensor>";
    for (int i = 0; i < 100; ++i) strText += "<a>";
    return strText;
}
const std::string kDeep = deep();
// The indexes 0 to 64 make 65, one more than the range record can hold.
const std::string kTooManyIndexes = [] {
    std::string strText = "<sensor><dynamic cmd=\"16\" valid=\"0";
    for (int i = 1; i <= 64; ++i) strText += "," + std::to_string(i);
    return strText + "\"/></sensor>";
}();
// 17 commands, one more than the command list can hold.
const std::string kTooManyCommands = [] {
    std::string strText = "<sensor>";
    for (int i = 1; i <= 17; ++i) strText += "<dynamic cmd=\"" + std::to_string(i) + "\"/>";
    return strText + "</sensor>";
}();

// Each row has one fault and the words that must name it in the error. The hexadecimal 0x10 is
// refused and not read as 16, and the version text has 52 characters where 49 are allowed.
INSTANTIATE_TEST_SUITE_P(
    Files, IspSensorFileBadTest,
    ::testing::Values(
        BadFile{"<camera/>", "not <sensor>"}, BadFile{"<sensor><dynamic", "parse"},
        BadFile{"<sensor><dynamic default=\"1\"/></sensor>", "without cmd"},
        BadFile{"<sensor><dynamic cmd=\"0x10\"/></sensor>", "not a decimal number"},
        BadFile{"<sensor><dynamic cmd=\"16\" valid=\"0,x\"/></sensor>", "\"x\""},
        BadFile{"<sensor><lens zoom_min=\"-1\"/></sensor>", "negative"},
        BadFile{"<sensor><lens zoom_min=\"500\" zoom_max=\"400\"/></sensor>", "ranges"},
        BadFile{"<sensor version=\"0123456789012345678901234567890123456789012345678901\"/>",
                "49 characters"},
        BadFile{kDeep.c_str(), "deep"}, BadFile{kTooManyIndexes.c_str(), "64 valid"},
        BadFile{kTooManyCommands.c_str(), "16 dynamic"}));

TEST_F(IspSensorFileTest, MissingFileIsRefused) {
    std::string strError;
    EXPECT_FALSE(isp_sim::loadSensorFile(root.path("/sim/none.xml"), strError));
    // The error has to name the file, so that a wrong path can be told from a bad description.
    EXPECT_NE(strError.find("none.xml"), std::string::npos) << strError;
}

}  // namespace
