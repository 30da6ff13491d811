// The sample device tree in data/device: every product of its moduleConfig.xml
// starts with a style that gives a usable factory set.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "ReportText.h"
#include "SensorFile.h"
#include "SensorTest.h"
#include "SystemInfoParser.h"
#include "sensor.h"

namespace {

// Runs the start-up on the sample device tree for each product listed here and checks the factory
// set that results. A test parses machineinfo.ini, moduleOf looks up the matching module record,
// and start passes it to initSysConf and then reads the factory set out of the merged style into
// vecFactory. That order is fixed, since getFctData works on the style text that initSysConf
// leaves in g_stSysConf. start returns the captured output, in which failedChecks counts the
// reports; hasKey then searches vecFactory, so it means something only after start.
const char* const kMachineInfo = "/mnt/mtd/code/factory_setting/machineinfo.ini";
const char* const kModuleConfig = "/hd1/moduleConfig/moduleConfig.xml";
// Number of pairs that vecFactory has room for while getFctData fills it. The product test wants
// fewer than this, because a full buffer could not be told from one that was cut short.
const u32 kFactoryRoom = 100;

class SampleDataTest : public SensorTest {
  protected:
    SampleDataTest() : SensorTest(DeviceRoot::Sample) {}
    void TearDown() override {
        // Releases the configuration texts before the base fixture is torn down.
        uinitSysConf(&g_stSysConf);
        SensorTest::TearDown();
    }

    // The module record that the host would give this unit.
    ModuleConfigure moduleOf(const MachineInfo& p_objInfo) const {
        std::vector<ModuleConfigure> vecModules;
        // EXPECT, not ASSERT, because a fatal assertion returns without a value and this method
        // has to return a record.
        EXPECT_TRUE(ModuleConfigureParser::parse(root->path(kModuleConfig).c_str(),
                                                 p_objInfo.getHardwareModel(),
                                                 p_objInfo.getHardwareCode(), vecModules))
            << p_objInfo.getHardwareModel() << " " << p_objInfo.getHardwareCode();
        // With no match an empty record is returned, since front() on an empty vector is
        // undefined.
        return vecModules.empty() ? ModuleConfigure() : vecModules.front();
    }

    // Start-up as init runs it; the factory set in vecFactory.
    std::string start(const ModuleConfigure& p_objModule) {
        std::string strOut = captureStdout([&] {
            initSysConf(p_objModule, &g_stSysConf);
            // getFctData writes through a plain pointer, so the vector must have its full size
            // before the call; the resize afterwards drops the unused zero pairs.
            vecFactory.assign(kFactoryRoom, KeyVal{0, 0});
            u32 nCount = 0;
            getFctData(g_stSysConf.szUIStyle, vecFactory.data(), &nCount, kFactoryRoom);
            vecFactory.resize(nCount);
        });
        return strOut;
    }

    // A linear search by key; the value does not matter.
    bool hasKey(u32 p_nKey) const {
        return std::any_of(vecFactory.begin(), vecFactory.end(),
                           [&](const KeyVal& p_stPair) { return p_stPair.key == p_nKey; });
    }

    std::vector<KeyVal> vecFactory;
};

TEST_F(SampleDataTest, MachineInfoFilesNameProductsOfTheModuleConfig) {
    for (const char* szFile : {"machineinfo.ini", "machineinfo_dome.ini"}) {
        MachineInfo objInfo;
        ASSERT_TRUE(SystemInfoParser::parseMachineInfo(
            root->path(std::string("/mnt/mtd/code/factory_setting/") + szFile).c_str(), objInfo))
            << szFile;
        // The comparison binds tighter than the conditional: the first file must give a camera and
        // the other one a dome.
        EXPECT_EQ(std::string(szFile) == "machineinfo.ini" ? DEVICE_TYPE_CAMERA : DEVICE_TYPE_DOME,
                  objInfo.getDeviceType())
            << szFile;
        // An empty detail is what moduleOf's fallback record would give, so this also catches a
        // product missing from the module configuration.
        EXPECT_NE("", moduleOf(objInfo).getDetail()) << szFile;
    }
}

TEST_F(SampleDataTest, TheSampleCameraStartsCleanly) {
    MachineInfo objInfo;
    ASSERT_TRUE(SystemInfoParser::parseMachineInfo(root->path(kMachineInfo).c_str(), objInfo));
    const std::string strOut = start(moduleOf(objInfo));
    // The start-up reports problems in its output and goes on, so a clean start has to be shown by
    // counting reports.
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
    EXPECT_EQ(DEVICE_TYPE_CAMERA, g_stSysConf.nDeviceType);
    EXPECT_EQ(4u, g_stSysConf.nSchemeSum);
    EXPECT_FALSE(hasKey(1536)) << "a fixed camera has no lens tab";
}

// One row per product of moduleConfig.xml.
struct ProductCase {
    // These three fields go into machineinfo.ini; model and code then select the module record.
    int nDeviceType;
    const char* szModel;
    const char* szCode;
    // Keys that the factory set must contain and must not contain, beyond those common to all
    // rows.
    std::vector<u32> vecPresent;
    std::vector<u32> vecAbsent;
};

// Names the row in failure messages.
std::ostream& operator<<(std::ostream& p_os, const ProductCase& p_row) {
    return p_os << p_row.szModel << " (devicetype " << p_row.nDeviceType << ")";
}

class ProductTest : public SampleDataTest, public ::testing::WithParamInterface<ProductCase> {
  protected:
    void SetUp() override {
        SampleDataTest::SetUp();
        const ProductCase& row = GetParam();
        // Overwrites the sample's machine info with this row's product, so the test body reads it
        // as start-up would.
        root->write(kMachineInfo, "devicetype=" + std::to_string(row.nDeviceType) +
                                      "\nhardwaremodel=" + row.szModel +
                                      "\nhardwarecode=" + row.szCode + "\n");
    }
};

// Every product has the day/night switching with its times and thresholds.
const std::vector<u32> kDayNight = {144, 145, 146, 147, 149, 150, 151, 152};

TEST_P(ProductTest, FactorySetOpensWithTheSchemeWindowAndFits) {
    const ProductCase& row = GetParam();
    MachineInfo objInfo;
    ASSERT_TRUE(SystemInfoParser::parseMachineInfo(root->path(kMachineInfo).c_str(), objInfo));
    const std::string strOut = start(moduleOf(objInfo));
    EXPECT_EQ(0u, failedChecks(strOut)) << row << "\n" << strOut;

    // Fatal, because the loop below indexes the first five places.
    ASSERT_GE(vecFactory.size(), 5u) << row;
    EXPECT_LT(vecFactory.size(), kFactoryRoom) << row << ": room to spare, nothing dropped";
    // The five pairs must open the set in exactly this order. Key 8003 is the one with a value
    // other than 0, namely 24.
    const KeyVal astWindow[] = {{8000, 0}, {8001, 0}, {8002, 0}, {8003, 24}, {8004, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(astWindow[i].key, vecFactory[i].key) << row << " place " << i;
        EXPECT_EQ(astWindow[i].value, vecFactory[i].value) << row << " place " << i;
    }
    std::set<u32> setKeys;
    // insert reports false in second when the key was there already, which exposes a duplicate.
    for (const KeyVal& stPair : vecFactory)
        EXPECT_TRUE(setKeys.insert(stPair.key).second) << row << ": key " << stPair.key << " twice";
    for (u32 nKey : kDayNight) EXPECT_TRUE(hasKey(nKey)) << row << ": key " << nKey;
    for (u32 nKey : row.vecPresent) EXPECT_TRUE(hasKey(nKey)) << row << ": key " << nKey;
    for (u32 nKey : row.vecAbsent) EXPECT_FALSE(hasKey(nKey)) << row << ": key " << nKey;

    // Every declared id is a key of the key-command map.
    ISensorController objCtrl;
    // Fatal, as the lookups below need the map that this call builds.
    ASSERT_EQ(SNS_SUCCESS, objCtrl.buildKeyCmdMap());
    for (const KeyVal& stPair : vecFactory) {
        keycmd stRow = {};
        // A result of 0 or more means that the key was found.
        EXPECT_GE(objCtrl.findFromKeyCmdMap(g_pKeyCmdMap, stPair.key, stRow), 0)
            << row << ": key " << stPair.key;
    }
    // The checks in the loop are not fatal, so control gets here and the map is released even
    // after a failure.
    objCtrl.releaseKeyCmdMap();
}

INSTANTIATE_TEST_SUITE_P(
    Products, ProductTest,
    ::testing::Values(
        ProductCase{1, "IPC-B2X", "0x2104", {34, 16, 768, 2368, 160, 2432}, {1536, 1568}},
        ProductCase{1, "IPC-B5Z", "0x2501", {2368, 160, 1536, 1552, 1568}, {1538}},
        ProductCase{1, "IPC-C2", "0x2201", {112, 130, 145}, {160, 167, 2368, 2369}},
        ProductCase{4, "SD-D420", "0x4201", {1536, 1538, 1584, 1552, 1568, 81, 82}, {2432}},
        ProductCase{4, "SD-M210", "0x4102", {2368, 160, 149}, {1536, 1584}}),
    [](const ::testing::TestParamInfo<ProductCase>& p_info) {
        std::string strName = p_info.param.szModel;
        // GoogleTest allows only letters, digits and underscores in a test name, so IPC-B2X
        // becomes IPC_B2X.
        std::replace(strName.begin(), strName.end(), '-', '_');
        return strName;
    });

// The factory values of the dynamic parameters are the ISP's.
TEST_F(SampleDataTest, DynamicDefaultsReachTheFactorySet) {
    // Has to come before start, which builds the factory set. The first number of an entry returns
    // as the key and the second as its value: {16, 1, ...} must give the pair 16, 1.
    isp_sim::setDynamicParams({{16, 1, {0, 1}}, {768, 3, {0, 3}}, {2368, 2, {0, 2}}});
    MachineInfo objInfo;
    ASSERT_TRUE(SystemInfoParser::parseMachineInfo(root->path(kMachineInfo).c_str(), objInfo));
    const std::string strOut = start(moduleOf(objInfo));
    EXPECT_EQ(0u, failedChecks(strOut)) << strOut;
    for (const KeyVal& stExpected : {KeyVal{16, 1}, KeyVal{768, 3}, KeyVal{2368, 2}}) {
        auto it = std::find_if(vecFactory.begin(), vecFactory.end(),
                               [&](const KeyVal& p) { return p.key == stExpected.key; });
        // Fatal, because the next line reads through the iterator.
        ASSERT_NE(vecFactory.end(), it) << stExpected.key;
        EXPECT_EQ(stExpected.value, it->value) << stExpected.key;
    }
}

}  // namespace
