// The dynamic style finds every listed command's elements in one walk; its
// result must be that of walking the whole style once per listed command,
// as doDnaStyle does from the root, for every style of the fuzz corpus and
// every kind of list: commands the style has, repeated ones, ones nested in
// another's choices, and ones whose range the ISP refuses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReportText.h"
#include "SensorFile.h"
#include "SensorTest.h"
#include "TinyXml.h"
#include "ia_ctrl.h"
#include "isp_sim.h"
#include "style/XmlParse.h"

namespace {

namespace fs = std::filesystem;

// A style whose choices carry the ids of other parameters, one of them
// without an index, and a parameter inside another's choice.
const char* const kNestedStyle =
    "<s><p id=\"1\" value=\"0\"><c index=\"0\" id=\"2\"><c index=\"1\"/><c index=\"4\"/></c>"
    "<c index=\"5\" id=\"3\"/><c index=\"2\"/></p>"
    "<p id=\"2\" value=\"0\"><c index=\"3\"/><c index=\"1\"/></p>"
    "<g><p id=\"3\" value=\"9\"><c index=\"0\"/><c/><c index=\"2\"/></p></g></s>";

std::vector<std::string> corpusStyles() {
    std::vector<std::string> vecTexts = {kNestedStyle};
    std::vector<fs::path> vecFiles;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SENSOR_FUZZ_CORPUS))
        if (entry.path().extension() == ".xml") vecFiles.push_back(entry.path());
    std::sort(vecFiles.begin(), vecFiles.end());
    for (const fs::path& path : vecFiles) {
        std::ifstream in(path, std::ios::binary);
        vecTexts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return vecTexts;
}

// The ids of the style's elements in document order, each once.
void collectIds(const TiXmlElement* p_pElement, std::vector<u32>& p_vecIds) {
    for (; p_pElement; p_pElement = p_pElement->NextSiblingElement()) {
        if (const char* szId = p_pElement->Attribute("id")) {
            const u32 nId = (u32)strtol(szId, nullptr, 10);
            if (std::find(p_vecIds.begin(), p_vecIds.end(), nId) == p_vecIds.end())
                p_vecIds.push_back(nId);
        }
        collectIds(p_pElement->FirstChildElement(), p_vecIds);
    }
}

// Today's walks: the whole style once per listed command, in list order.
std::string walkPerCommand(const std::string& p_strStyle) {
    ia_dynamic_params_cmds_st stList = {};
    ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &stList);
    TiXmlDocument objDoc;
    xml_load_mem(objDoc, p_strStyle.c_str());
    for (int i = 0; i < std::min(stList.cmd_cnt, IA_DNA_CMD_MAX); ++i) {
        ia_dynamic_params_attr_st stAttr = {};
        if (SNS_SUCCESS !=
            ia_ioctrl((ia_cmd_e)stList.cmd_list[i], IA_CMD_OPT_GET_PARAM_RNAGE, &stAttr))
            continue;
        doDnaStyle(objDoc.RootElement(), (int)stList.cmd_list[i], &stAttr);
    }
    return xml_get_string(objDoc);
}

struct ListCase {
    const char* szName;
    // The list as places in the style's ids; -1 stands for a command the style lacks.
    std::vector<int> vecPlaces;
    bool bFailSecond;
};

std::ostream& operator<<(std::ostream& p_os, const ListCase& p_row) { return p_os << p_row.szName; }

class DnaWalkTest : public SensorTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DnaWalkTest, OneWalkGivesWhatAWalkPerCommandGives) {
    const ListCase& row = GetParam();
    const std::vector<std::string> vecStyles = corpusStyles();
    ASSERT_GT(vecStyles.size(), 5u);
    for (size_t nStyle = 0; nStyle < vecStyles.size(); ++nStyle) {
        const std::string& strStyle = vecStyles[nStyle];
        TiXmlDocument objDoc;
        xml_load_mem(objDoc, strStyle.c_str());
        std::vector<u32> vecIds;
        if (objDoc.RootElement()) collectIds(objDoc.RootElement(), vecIds);
        std::vector<isp_sim::DynamicParam> vecParams;
        for (int nPlace : row.vecPlaces) {
            if (nPlace >= (int)vecIds.size()) continue;
            const u32 nCmd = nPlace < 0 ? 99999 : vecIds[nPlace];
            vecParams.push_back({nCmd, 40 + (int)vecParams.size(), {0, 2, 3}});
        }
        isp_sim::reset();
        isp_sim::setDynamicParams(vecParams);
        if (row.bFailSecond && vecParams.size() > 1)
            isp_sim::failCommand(vecParams[1].cmd, IA_CMD_OPT_GET_PARAM_RNAGE, -1);
        const std::string strExpected = walkPerCommand(strStyle);
        std::string strDna;
        captureStdout([&] { getDnaStyle(strStyle.c_str(), strDna); });
        EXPECT_EQ(strExpected, strDna) << row << ", corpus style " << nStyle << ":\n" << strStyle;
    }
}

std::vector<int> firstPlaces(int p_nCount) {
    std::vector<int> vecPlaces(p_nCount);
    for (int i = 0; i < p_nCount; ++i) vecPlaces[i] = i;
    return vecPlaces;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DnaWalkTest,
    ::testing::Values(ListCase{"the first sixteen ids", firstPlaces(16), false},
                      ListCase{"the ids backwards", {5, 4, 3, 2, 1, 0}, false},
                      ListCase{"repeated commands", {1, 0, 1, 1, 0}, false},
                      ListCase{"a command the style lacks among them", {2, -1, 0}, false},
                      ListCase{"a refused range", {0, 1, 2, 3}, true},
                      ListCase{"a nested command after its parent", {0, 1, 2}, false},
                      ListCase{"a nested command before its parent", {2, 1, 0}, false}),
    [](const ::testing::TestParamInfo<ListCase>& p_info) { return std::to_string(p_info.index); });

}  // namespace
