// Host operations on a controller without parameter sets: before init and
// after uinit each gives its failure value and touches nothing it does not own.
#include <functional>

#include "GThread.h"
#include "ScenarioTest.h"

namespace {

struct Operation {
    const char* name;
    std::function<int(ISensorController&)> call;
    int expected;
};

// Keys of the map that stand for themselves, so the ISP sees them unchanged.
const int kBrightness = 34;

const Operation kOperations[] = {
    // Without a scheme nothing is cached: the value goes to the ISP only.
    {"setParameter", [](ISensorController& c) { return c.setParameter(kBrightness, 5, true); }, 0},
    {"getParameter",
     [](ISensorController& c) {
         int nVal = -1;
         return (int)c.getParameter(kBrightness, nVal) * 100 + nVal;
     },
     105},
    {"getMirrorValue",
     [](ISensorController& c) {
         int nVal = -1;
         return (int)c.getMirrorValue(nVal);
     },
     1},
    {"restore", [](ISensorController& c) { return c.restore(kBrightness); }, -1},
    {"restoreAeMode", [](ISensorController& c) { return (int)c.restoreAeMode(); }, 0},
    {"flush", [](ISensorController& c) { return c.flush(); }, 0},
    {"getParamMode",
     [](ISensorController& c) {
         int nMode = -1;
         return (int)c.getParamMode(nMode) * 100 + nMode;
     },
     101},
    {"getParamScheme",
     [](ISensorController& c) {
         int nScheme = 0;
         return (int)c.getParamScheme(nScheme) * 100 + nScheme;
     },
     99},
    {"setParamMode", [](ISensorController& c) { return (int)c.setParamMode(1); }, 1},
    {"setParamScheme", [](ISensorController& c) { return (int)c.setParamScheme(0); }, 0},
    // Out of range the scheme in force (none) stays, as on a running controller.
    {"setParamScheme_out_of_range", [](ISensorController& c) { return (int)c.setParamScheme(-1); },
     1},
    {"resetParameters", [](ISensorController& c) { return (int)c.resetParameters(); }, 0},
    {"resetToLastParameters", [](ISensorController& c) { return (int)c.resetToLastParameters(); },
     1},
};

}  // namespace

class UninitialisedTest : public ScenarioTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        ctrl = std::make_unique<ISensorController>();
        if (GetParam()) {
            createFiles(4);
            for (int i = 0; i < 4; ++i) files.push_back(schemeFile(i));
        }
        strVersion = root->read("/mnt/mtd/code/config_file/snsversion.cfg");
        isp_sim::setValue(kBrightness, 5);
        isp_sim::clearCalls();
    }

    std::vector<std::vector<KeyVal>> files;
    std::string strVersion;
};

TEST_P(UninitialisedTest, OperationsFailCleanlyAndLeaveTheFilesAlone) {
    for (const Operation& op : kOperations) {
        EXPECT_EQ(op.expected, op.call(*ctrl)) << op.name;
        EXPECT_EQ(nullptr, peer().rows()) << op.name;
        EXPECT_EQ(-1, peer().curScheme()) << op.name;
        EXPECT_EQ(0u, peer().flags() & ~(u32)ISensorController::inited_flag) << op.name;
    }
    EXPECT_EQ((std::vector<u32>{(u32)kBrightness}), setCommands())
        << "only setParameter reaches the ISP with a value";
    for (int i = 0; i < (int)files.size(); ++i) EXPECT_EQ(files[i], schemeFile(i)) << i;
    EXPECT_EQ(files.empty(), !root->exists(schemePath(0)));
    EXPECT_EQ(strVersion, root->read("/mnt/mtd/code/config_file/snsversion.cfg"));
    EXPECT_FALSE(peer().thread()->isRunning());
}

// The text, UI and ISP query operations choose their own failure values; here
// they only have to leave the missing sets and the files alone.
TEST_P(UninitialisedTest, OtherOperationsLeaveTheMissingSetsAlone) {
    std::string strOut;
    int nOut = 0, nRatio = 0;
    ctrl->setParameters(std::string("34:5,2353:7"), true);
    ctrl->getParameters("34,2353", strOut);
    ctrl->getAllParameters(strOut);
    ctrl->getUIStyleFile();
    ctrl->getUILanguageFile(0);
    ctrl->getUICommonFile(0);
    ctrl->getCmdExecStatus(kBrightness, nOut);
    ctrl->getCameraVerInf(strOut);
    ctrl->getDNMode(nOut);
    ctrl->getZoomValue(nOut, nRatio);
    ctrl->zoomIn();
    EXPECT_EQ(nullptr, peer().rows());
    EXPECT_EQ(-1, peer().curScheme());
    for (int i = 0; i < (int)files.size(); ++i) EXPECT_EQ(files[i], schemeFile(i)) << i;
    EXPECT_EQ(files.empty(), !root->exists(schemePath(0)));
}

INSTANTIATE_TEST_SUITE_P(State, UninitialisedTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "after_uinit" : "before_init");
                         });
