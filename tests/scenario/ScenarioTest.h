// Fixture for whole-controller scenarios on a copy of the sample camera.
#ifndef SCENARIOTEST_H
#define SCENARIOTEST_H

#include <memory>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "SensorTest.h"

std::ostream& operator<<(std::ostream& p_objOut, const KeyVal& p_stKeyVal);
bool operator==(const KeyVal& p_stA, const KeyVal& p_stB);

class ScenarioTest : public SensorTest {
  protected:
    ScenarioTest() : SensorTest(DeviceRoot::Sample) {}
    void TearDown() override;

    static ModuleConfigure module(int p_nSchemes = 4);
    // init, then the sensor thread is stopped: the test runs the turns itself.
    void start(int p_nSchemes = 4);
    // init and uinit once, so that every scheme file exists.
    void createFiles(int p_nSchemes = 4);
    // createFiles, then every scheme's settings (past the window keys) changed
    // in its file, each scheme by a different amount, as a user would leave them.
    void createUserFiles(int p_nSchemes);
    void turn() { ctrl->sensorThread(); }
    // uinit, and the controller gone.
    void stop();
    // A new sample camera in place of the old one, as after a new flash.
    void freshRoot();

    ISensorControllerPeer peer() { return ISensorControllerPeer(*ctrl); }
    std::vector<KeyVal> row(int p_nScheme);
    std::vector<KeyVal> factory() { return row((int)g_stSysConf.nSchemeSum); }
    // Writes a row's window keys through the cache, the factory row included.
    void setWindow(int p_nScheme, u32 p_nEnable, u32 p_nStart, u32 p_nEnd);

    static std::string schemePath(int p_nScheme);
    std::vector<KeyVal> schemeFile(int p_nScheme) const;
    void writeSchemeFile(int p_nScheme, const std::vector<KeyVal>& p_vecPairs) const;
    u32 storedVersion() const;
    std::string errorLog() const { return root->read("/mnt/mtd/log/SensorError.log"); }

    // Keys of the layout that doIaCmd sends to the ISP under their own number.
    std::vector<u32> plainKeys();
    // Commands set on the ISP since the log was last cleared, in order.
    static std::vector<u32> setCommands();

    std::unique_ptr<ISensorController> ctrl;
};

// The value of a key in a list; fails the test when the key is missing.
u32 valueOf(const std::vector<KeyVal>& p_vecPairs, u32 p_nKey);
std::vector<u32> keysOf(const std::vector<KeyVal>& p_vecPairs);

#endif
