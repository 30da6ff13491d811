// The text operations on a controller that init brought up on the sample camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "GThread.h"
#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "SensorKeyVal.h"
#include "SensorTest.h"

namespace {

// Runs against the sample device tree with a real init, so rows, style and key map come from files
// and not from hand-filled arrays as in FilledControllerTest.
class SampleCameraTest : public SensorTest {
  protected:
    SampleCameraTest() : SensorTest(DeviceRoot::Sample) {}

    void SetUp() override {
        SensorTest::SetUp();
        ModuleConfigure objConf;
        objConf.setModuleId(3);
        objConf.setDetail("(max_scheme=4)(lens=1)(ir=1)(wdr=2)");
        ctrl = std::make_unique<ISensorController>();
        // A fatal failure here skips the test body, yet gtest still runs TearDown, so uinit must
        // also cope with an init that did not succeed.
        ASSERT_TRUE(ctrl->init(objConf));
        // The test's own calls are the only ones: no turn of the sensor thread between them.
        ASSERT_TRUE(ISensorControllerPeer(*ctrl).thread()->stop());
    }

    void TearDown() override {
        // The controller is released before the base fixture takes down the environment it was
        // initialised in.
        ctrl->uinit();
        ctrl.reset();
        SensorTest::TearDown();
    }

    std::unique_ptr<ISensorController> ctrl;
};

TEST_F(SampleCameraTest, ExportedSchemeReadsBackWhole) {
    ISensorControllerPeer peer(*ctrl);
    std::string out;
    ASSERT_TRUE(ctrl->getAllParameters(out));
    // One place more than the row holds, so a surplus pair in the text can show up in count.
    std::vector<KeyVal> back(peer.keyValSum() + 1);
    u32 count = 0;
    keyval_str2st(out.c_str(), back.data(), &count, (u32)back.size());
    ASSERT_EQ(count, peer.keyValSum()) << out;
    // Compared place by place: the text must keep the order of the row as well as its values.
    const KeyVal* row = peer.rows()[peer.curScheme()];
    for (u32 i = 0; i < count; ++i) {
        EXPECT_EQ(back[i].key, row[i].key) << "place " << i;
        EXPECT_EQ(back[i].value, row[i].value) << "place " << i;
    }
}

TEST_F(SampleCameraTest, TextSetIsAnsweredByTextGet) {
    ASSERT_EQ(ctrl->setParameters(std::string("(34,77)(2337,12)"), true), 0);
    std::string out;
    EXPECT_TRUE(ctrl->getParameters("(2337,34)", out));
    // The pairs follow the order of the ids asked for, not the order in which they were set.
    EXPECT_EQ(out, "(2337,12)(34,77)");
}

TEST_F(SampleCameraTest, StyleIsStableBetweenCalls) {
    std::string first = ctrl->getUIStyleFile();
    EXPECT_NE(first.find("id=\"34\""), std::string::npos) << first;
    EXPECT_EQ(ctrl->getUIStyleFile(), first);
}

// The controller object outlives uinit, so its calls must report failure and leave the caller's
// text alone.
TEST_F(SampleCameraTest, AfterUinitTextOperationsFailCleanly) {
    ctrl->uinit();
    EXPECT_EQ(ctrl->setParameters(std::string("(34,77)"), true), -1);
    std::string out = "old";
    EXPECT_FALSE(ctrl->getAllParameters(out));
    EXPECT_EQ(out, "old");
    EXPECT_EQ(ctrl->getUIStyleFile(), "");
    EXPECT_EQ(ctrl->getUILanguageFile(0), "");
    EXPECT_EQ(ctrl->getUICommonFile(0), "");
    // A second uinit in TearDown finds nothing left to release.
}

}  // namespace
