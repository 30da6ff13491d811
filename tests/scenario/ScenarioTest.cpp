/*
 * Starts and stops a controller on a simulated camera and reads its state from three sides: the
 * rows in memory, the scheme files, and the commands that reached the ISP. A test usually calls
 * start, which leaves the sensor thread stopped, then drives turns itself and compares those
 * sides. Files prepared by hand need a start after them, since init reads them. Controller and
 * camera root are shared by the helpers, so the controller has to be gone before the root is
 * replaced.
 */
#include "ScenarioTest.h"

#include <string.h>

#include "GThread.h"
#include "SampleModule.h"

// Lets a failed comparison of rows print its pairs readably.
std::ostream& operator<<(std::ostream& p_objOut, const KeyVal& p_stKeyVal) {
    return p_objOut << "(" << p_stKeyVal.key << "," << p_stKeyVal.value << ")";
}

bool operator==(const KeyVal& p_stA, const KeyVal& p_stB) {
    return p_stA.key == p_stB.key && p_stA.value == p_stB.value;
}

// The controller may already be gone after stop; if not, it is shut down before the base class
// clears up.
void ScenarioTest::TearDown() {
    if (ctrl) ctrl->uinit();
    ctrl.reset();
    SensorTest::TearDown();
}

ModuleConfigure ScenarioTest::module(int p_nSchemes) { return sampleModule(p_nSchemes); }

// An existing controller is reused, so a start after uinit tests a second init of the same object.
// A failed assertion here leaves only this function, not the calling test.
void ScenarioTest::start(int p_nSchemes) {
    if (!ctrl) ctrl = std::make_unique<ISensorController>();
    ASSERT_TRUE(ctrl->init(module(p_nSchemes)));
    ASSERT_TRUE(peer().thread()->stop());
}

void ScenarioTest::createFiles(int p_nSchemes) {
    start(p_nSchemes);
    ctrl->uinit();
}

void ScenarioTest::createUserFiles(int p_nSchemes) {
    createFiles(p_nSchemes);
    for (int i = 0; i < p_nSchemes; ++i) {
        std::vector<KeyVal> vecSaved = schemeFile(i);
        // The first five places are the window keys and stay as they are. Scheme 0 gains 1 per
        // value and scheme 3 gains 4, so no two schemes get the same change.
        for (size_t k = 5; k < vecSaved.size(); ++k) vecSaved[k].value += 1 + (u32)i;
        writeSchemeFile(i, vecSaved);
    }
}

void ScenarioTest::stop() {
    if (!ctrl) return;
    ctrl->uinit();
    ctrl.reset();
}

void ScenarioTest::freshRoot() {
    stop();
    // The old root is released before the new one is made, so the two never exist together.
    root.reset();
    root = std::make_unique<DeviceRoot>(DeviceRoot::Sample);
    resetSensorGlobals();
}

std::vector<KeyVal> ScenarioTest::row(int p_nScheme) {
    ISensorControllerPeer objPeer = peer();
    if (!objPeer.rows()) return {};
    // Valid numbers run from 0 to the scheme count, the last being the factory row. The result is
    // a copy that later changes do not touch.
    KeyVal* pRow = objPeer.rows()[p_nScheme];
    return std::vector<KeyVal>(pRow, pRow + objPeer.keyValSum());
}

void ScenarioTest::setWindow(int p_nScheme, u32 p_nEnable, u32 p_nStart, u32 p_nEnd) {
    // Times are written as hour times 100 plus minute: 830 becomes 8 and 30, 2400 becomes 24 and
    // 0.
    const KeyVal stWindow[] = {{KEY_SCHEME_ENABLE, p_nEnable},
                               {KEY_SCHEME_START_HOUR, p_nStart / 100},
                               {KEY_SCHEME_START_MIN, p_nStart % 100},
                               {KEY_SCHEME_END_HOUR, p_nEnd / 100},
                               {KEY_SCHEME_END_MIN, p_nEnd % 100}};
    for (const KeyVal& st : stWindow)
        ASSERT_LE(0, ctrl->setKeyValToCache((u32)p_nScheme, st.key, st.value, true))
            << "scheme " << p_nScheme << " key " << st.key;
}

std::string ScenarioTest::schemePath(int p_nScheme) {
    return "/mnt/mtd/code/config_file/sensor" + std::to_string(p_nScheme) + ".cfg";
}

std::vector<KeyVal> ScenarioTest::schemeFile(int p_nScheme) const {
    std::string strBytes = root->read(schemePath(p_nScheme));
    // The division drops a tail shorter than one record.
    std::vector<KeyVal> vecPairs(strBytes.size() / sizeof(KeyVal));
    memcpy(vecPairs.data(), strBytes.data(), vecPairs.size() * sizeof(KeyVal));
    return vecPairs;
}

void ScenarioTest::writeSchemeFile(int p_nScheme, const std::vector<KeyVal>& p_vecPairs) const {
    root->write(schemePath(p_nScheme),
                std::string((const char*)p_vecPairs.data(), p_vecPairs.size() * sizeof(KeyVal)));
}

u32 ScenarioTest::storedVersion() const {
    std::string strBytes = root->read("/mnt/mtd/code/config_file/snsversion.cfg");
    u32 nVersion = 0;
    // A file of any other size reads as version 0.
    if (strBytes.size() == sizeof(nVersion)) memcpy(&nVersion, strBytes.data(), sizeof(nVersion));
    return nVersion;
}

std::vector<u32> ScenarioTest::plainKeys() {
    std::vector<u32> vecKeys;
    for (const KeyVal& st : factory()) {
        // A key counts only if it is in the command map, is handled by doIaCmd and has its own
        // number as command. The result keeps layout order.
        keycmd stRow{};
        if (-1 != ctrl->findFromKeyCmdMap(peer().keyCmdMap(), st.key, stRow) &&
            stRow.func == &ISensorController::doIaCmd && stRow.ia_cmd == st.key)
            vecKeys.push_back(st.key);
    }
    return vecKeys;
}

std::vector<u32> ScenarioTest::setCommands() {
    std::vector<u32> vecCmds;
    // Reads are left out; a set that the ISP refused is still listed.
    for (const isp_sim::Call& stCall : isp_sim::calls())
        if (IA_CMD_OPT_SET == stCall.opt) vecCmds.push_back(stCall.cmd);
    return vecCmds;
}

u32 valueOf(const std::vector<KeyVal>& p_vecPairs, u32 p_nKey) {
    for (const KeyVal& st : p_vecPairs)
        if (st.key == p_nKey) return st.value;
    // The failure does not stop the test, so the caller goes on with 0.
    ADD_FAILURE() << "key " << p_nKey << " missing";
    return 0;
}

std::vector<u32> keysOf(const std::vector<KeyVal>& p_vecPairs) {
    std::vector<u32> vecKeys;
    for (const KeyVal& st : p_vecPairs) vecKeys.push_back(st.key);
    return vecKeys;
}
