// The controller object itself: its state after construction, the video
// notification and the sensor type.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ControllerPeer.h"
#include "GThread.h"
#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "SensorTest.h"
#include "VideoStreamModule.h"
#include "sensor.h"

namespace {

using ControllerCoreTest = SensorTest;

// Pins down what a controller is before init and how it deals with two things outside it: the
// attached video module and the global configuration record. Internal state is read through the
// peer, since the public calls show little of it. The video test swaps the module's answer between
// calls and then detaches it. The type test fills, clears and refills records to show which of
// them decides the sensor type.
TEST_F(ControllerCoreTest, NewControllerHoldsNothingAndDoesNotRun) {
    ISensorController ctrl;
    ISensorControllerPeer peer(ctrl);
    EXPECT_EQ(ctrl.getSensorStatus(), 0);
    EXPECT_EQ(peer.curScheme(), -1);
    EXPECT_EQ(peer.lastScheme(), -1);
    EXPECT_EQ(peer.paramMode(), 1);
    EXPECT_EQ(peer.version(), 8u);
    EXPECT_EQ(peer.flags(), 0u);
    EXPECT_EQ(peer.rows(), nullptr);
    EXPECT_EQ(peer.work(), nullptr);
    EXPECT_EQ(peer.factory(), nullptr);
    EXPECT_EQ(peer.keyCmdMap(), nullptr);
    EXPECT_EQ(peer.video(), nullptr);
    EXPECT_EQ(peer.keyValSum(), 0u);
    // An assertion that stops the test, because the next line dereferences the pointer. The thread
    // object exists from construction on, but is not yet running.
    ASSERT_NE(peer.thread(), nullptr);
    EXPECT_FALSE(peer.thread()->isRunning());
    EXPECT_TRUE(isp_sim::calls().empty()) << "construction reaches no ISP";
}

TEST_F(ControllerCoreTest, NotifyToVideoHandsOnTheModulesAnswer) {
    ISensorController ctrl;
    EXPECT_EQ(ctrl.notifyToVideo(2384, 1), 0) << "no module attached";

    std::vector<std::pair<int, int>> vecTold;
    int nAnswer = 0;
    VideoStreamModule objVideo;
    // The lambda captures by reference, so changing nAnswer later changes the module's reply
    // without setting a new callback.
    objVideo.setNotify([&](int p_nKey, int p_nValue) {
        vecTold.emplace_back(p_nKey, p_nValue);
        return nAnswer;
    });
    ctrl.setVideoStreamModule(&objVideo);
    const int kAnswers[] = {0, -7, 5};
    for (int nCase : kAnswers) {
        nAnswer = nCase;
        // The module's answer must come back unchanged, negative or positive: -7 stays -7 and 5
        // stays 5.
        EXPECT_EQ(ctrl.notifyToVideo(2416, nCase), nCase) << "answer " << nCase;
    }
    EXPECT_EQ(vecTold, (std::vector<std::pair<int, int>>{{2416, 0}, {2416, -7}, {2416, 5}}));

    // objVideo is declared after ctrl and so destroyed before it; detaching keeps the controller
    // from holding a dead pointer.
    ctrl.setVideoStreamModule(nullptr);
    // Set to -7 so that a call still reaching the module would show up as -7 where 0 is expected.
    nAnswer = -7;
    EXPECT_EQ(ctrl.notifyToVideo(2384, 1), 0) << "detached";
    EXPECT_EQ(vecTold.size(), 3u);
}

TEST_F(ControllerCoreTest, SensorTypeIsTheModuleId) {
    ISensorController ctrl;
    EXPECT_EQ(ctrl.getSensorType(), 0) << "before the configuration is filled";
    ModuleConfigure objConf;
    objConf.setModuleId(0x2301);
    initSysConf(objConf, &g_stSysConf);
    EXPECT_EQ(ctrl.getSensorType(), 0x2301);

    // A reset clears the record before it fills it again; the type stays readable.
    uinitSysConf(&g_stSysConf);
    memset(&g_stSysConf, 0, sizeof(g_stSysConf));
    EXPECT_EQ(ctrl.getSensorType(), 0x2301) << "kept while the record is rebuilt";
    // Filling a separate record with id 7 must not change the answer, so the type follows
    // g_stSysConf alone.
    SysConfig stOther;
    objConf.setModuleId(7);
    initSysConf(objConf, &stOther);
    uinitSysConf(&stOther);
    EXPECT_EQ(ctrl.getSensorType(), 0x2301) << "another record is not the module's";
}

}  // namespace
