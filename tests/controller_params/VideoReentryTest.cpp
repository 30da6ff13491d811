// A video module whose notification calls back into the controller: the
// notification runs under the controller lock, so the call is refused with a
// failed check instead of deadlocking the thread.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "ParamsFixture.h"

namespace {

struct ReentryCase {
    const char* name;
    // The call made from inside the notification; true when it was refused.
    std::function<bool(ISensorController&)> refused;
};

std::ostream& operator<<(std::ostream& os, const ReentryCase& c) { return os << c.name; }

class VideoReentryTest : public ParamsTest, public ::testing::WithParamInterface<ReentryCase> {};

// A deadlock cannot be undone: past the test's own limit the process ends.
void finishWithin(const std::function<void()>& p_fnCall, const char* p_szWhat) {
    auto pDone = std::make_shared<std::promise<void>>();
    std::future<void> objDone = pDone->get_future();
    std::thread([p_fnCall, pDone] {
        p_fnCall();
        pDone->set_value();
    }).detach();
    if (objDone.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return;
    fprintf(stderr, "deadlocked: %s\n", p_szWhat);
    fflush(stderr);
    _Exit(1);
}

TEST_P(VideoReentryTest, CallBackFromANotificationIsRefused) {
    const ReentryCase& c = GetParam();
    VideoStreamModule objVideo;
    int nNotified = 0;
    bool bRefused = false;
    objVideo.setNotify([&](int, int) {
        ++nNotified;
        bRefused = c.refused(ctrl);
        return 0;
    });
    ctrl.setVideoStreamModule(&objVideo);

    int nRet = -99;
    finishWithin([&] { nRet = ctrl.setParameter(KEY_MIRROR, 1, true); }, c.name);
    EXPECT_EQ(nRet, 0) << c << ": the notifying call goes on";
    EXPECT_EQ(nNotified, 1) << c;
    EXPECT_TRUE(bRefused) << c;
    EXPECT_NE(root->read("/mnt/mtd/log/SensorError.log").find("called from a video notification"),
              std::string::npos)
        << c;

    // Outside a notification the same call is served again.
    ctrl.setVideoStreamModule(nullptr);
    int nValue = 0;
    EXPECT_TRUE(ctrl.getParameter(KEY_MIRROR, nValue)) << c;
    EXPECT_EQ(nValue, 1) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, VideoReentryTest,
    ::testing::Values(
        ReentryCase{"getParameter",
                    [](ISensorController& ctrl) {
                        int nValue = 0;
                        return !ctrl.getParameter(34, nValue);
                    }},
        ReentryCase{"setParameter",
                    [](ISensorController& ctrl) { return -1 == ctrl.setParameter(34, 7, true); }},
        ReentryCase{"getParameters",
                    [](ISensorController& ctrl) {
                        std::string strOut = "old";
                        return !ctrl.getParameters("(34)", strOut) && strOut == "old";
                    }},
        ReentryCase{"setParamMode", [](ISensorController& ctrl) { return !ctrl.setParamMode(0); }},
        ReentryCase{"resetParameters",
                    [](ISensorController& ctrl) { return !ctrl.resetParameters(); }},
        ReentryCase{"getUIStyleFile",
                    [](ISensorController& ctrl) { return ctrl.getUIStyleFile().empty(); }}),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

}  // namespace
