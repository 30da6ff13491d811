// A viewer's thread draws frames, which read the simulated clock for the
// light of the hour, while one client sets the clock and another reads it
// without the session's lock. Run under ThreadSanitizer, it shows that the
// clock is shared safely; on any build, that no read mixes two times.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CameraOptions.h"
#include "DeviceRoot.h"
#include "LocalApi.h"
#include "StressBudget.h"

namespace {

using sensorctl::ClockTime;

TEST(ClockStressTest, FramesAreDrawnWhileTheClockIsSetAndRead) {
    DeviceRoot objRoot;
    sensorctl::Session objSession;
    std::string strError;
    ASSERT_TRUE(openCamera(objSession, objRoot.dir() + "/camera", strError)) << strError;
    sensorctl::LocalApi objApi(objSession, "stress");
    const auto tEnd = std::chrono::steady_clock::now() +
                      std::chrono::duration<double>(stressBudget("SENSOR_STRESS_SECONDS", 5.0));
    std::atomic<bool> bDone{false};
    std::atomic<uint64_t> nMixed{0}, nReads{0};

    // Every time set has its hour, minute and second equal, or is the machine's clock.
    objApi.setClock(ClockTime{0, 0, 0});
    std::thread objSetter([&] {
        for (int n = 0; !bDone; ++n) {
            if (n % 7 == 6)
                objApi.setClock(std::nullopt);
            else
                objApi.setClock(ClockTime{n % 24, n % 24, n % 24});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread objReader([&] {
        while (!bDone) {
            const std::optional<ClockTime> optTime = objSession.clock();
            if (optTime && (optTime->minute != optTime->hour || optTime->second != optTime->hour))
                ++nMixed;
            ++nReads;
        }
    });

    const std::unique_ptr<sensorctl::media::FrameSource::Viewer> pViewer =
        objSession.frames()->watch({64, 36, 60, true});
    uint64_t nSeen = 0, nFrames = 0;
    while (std::chrono::steady_clock::now() < tEnd) {
        const sensorctl::media::FramePtr pFrame = pViewer->next(nSeen, std::chrono::seconds(1));
        if (!pFrame) continue;
        nSeen = pFrame->sequence();
        EXPECT_FALSE(pFrame->jpeg().empty());
        ++nFrames;
    }
    bDone = true;
    objSetter.join();
    objReader.join();
    EXPECT_GE(nFrames, 5u) << "the viewer was starved";
    EXPECT_GT(nReads.load(), 0u);
    EXPECT_EQ(0u, nMixed.load()) << "reads that mixed two times";

    objApi.setClock(ClockTime{21, 30, 5});
    const std::optional<ClockTime> optLast = objSession.clock();
    ASSERT_TRUE(optLast);
    EXPECT_EQ("21:30:05", sensorctl::formatClock(*optLast));
    objSession.close();
}

}  // namespace
