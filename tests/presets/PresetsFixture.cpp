/*
 * Starts and stops a controller on a sample device root and turns its state into things a test can
 * compare: a preset, or a map from file name to bytes. Starting stops the previous controller
 * first, and a fresh camera also replaces the root. Tuning sends known values through the
 * controller down to flash, where the export and the snapshots can then find them.
 */
#include "PresetsFixture.h"

#include <unistd.h>

#include "SampleModule.h"
#include "TreeSnapshot.h"

namespace {
const char kFolder[] = "/mnt/mtd/code/config_file";
}

void PresetsTest::SetUp() {
    SensorTest::SetUp();
    start();
}

void PresetsTest::TearDown() {
    stop();
    SensorTest::TearDown();
}

void PresetsTest::start(const std::string& p_strDetail) {
    stop();
    resetSensorGlobals();
    // Short turns, so that the sensor thread does not spin between them.
    host_sim::setTimeScale(0.001);
    ModuleConfigure objModule = sampleModule();
    objModule.setDetail(p_strDetail);
    ctrl = std::make_unique<ISensorController>();
    ASSERT_TRUE(ctrl->init(objModule));
    ctrl->setParamMode(0);
}

void PresetsTest::stop() {
    // Lets stop be called with no controller, as start does before the first one exists.
    if (!ctrl) return;
    host_sim::setTimeScale(0);
    ctrl->uinit();
    ctrl.reset();
}

void PresetsTest::freshCamera() {
    stop();
    // Released before the new one is built; assigning alone would construct the second root while
    // the first still exists.
    root.reset();
    root = std::make_unique<DeviceRoot>(DeviceRoot::Sample);
    start();
}

const sensorctl::StyleModel& PresetsTest::style() {
    std::string strWhy;
    EXPECT_TRUE(m_objStyle.load(ctrl->getUIStyleFile(), strWhy)) << strWhy;
    return m_objStyle;
}

void PresetsTest::tuneSchemes() {
    for (int i = 0; i < 4; ++i) {
        ctrl->setParamScheme(i);
        // Scheme 1, for example, gets (34,41)(2384,1)(2353,59), so no two schemes hold the same
        // values.
        const std::string strPairs = "(34," + std::to_string(40 + i) + ")(2384," +
                                     std::to_string(i) + ")(2353," + std::to_string(60 - i) + ")";
        ASSERT_EQ(0, ctrl->setParameters(strPairs, true));
        if (1 == i) {
            ASSERT_EQ(0, ctrl->setParameters("(8000,1)(8001,8)(8003,18)", true));
        }
        ASSERT_EQ(0, ctrl->flush());
    }
    ctrl->setParamScheme(0);
}

presets::Preset PresetsTest::exported() {
    presets::Preset stPreset;
    std::string strWhy;
    EXPECT_TRUE(presets::exportPreset(*ctrl, style(), {}, stPreset, strWhy)) << strWhy;
    return stPreset;
}

Files PresetsTest::flash() const { return snapshotTree(root->path(kFolder)); }

// The error log is left out: it is the module's diary, not stored settings.
Files PresetsTest::everything() const {
    Files mapFiles = snapshotTree(root->dir());
    for (auto it = mapFiles.begin(); it != mapFiles.end();)
        it = it->first.rfind("mnt/mtd/log/", 0) == 0 ? mapFiles.erase(it) : std::next(it);
    return mapFiles;
}

void PresetsTest::putFlash(const Files& p_mapFiles) const {
    // flash() returns its own map, so removing files does not disturb the loop. Files missing from
    // the given set go first, then the rest are written back.
    for (const auto& [strName, strBytes] : flash())
        if (!p_mapFiles.count(strName)) root->remove(std::string(kFolder) + "/" + strName);
    for (const auto& [strName, strBytes] : p_mapFiles)
        root->write(std::string(kFolder) + "/" + strName, strBytes);
}

std::string PresetsTest::scratch(const std::string& p_strName) const {
    return root->path("/tmp/" + p_strName);
}
