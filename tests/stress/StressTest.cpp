// Host threads call every parameter operation, resets included, while the
// sensor thread switches schemes on a fast clock that keeps crossing a window
// boundary. Run under ThreadSanitizer, it shows the lock and flag discipline;
// on any build, it shows that no row ever loses its layout.

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ControllerPeer.h"
#include "GThread.h"
#include "SampleModule.h"
#include "SensorTest.h"
#include "StressBudget.h"
#include "VideoStreamModule.h"

namespace {

const int kHostThreads = 4;

double stressSeconds() { return stressBudget("SENSOR_STRESS_SECONDS", 5.0); }

// Scheme 0 covers the morning, scheme 1 the afternoon; the clock flips between them.
void arrangeWindows(ISensorController& p_objCtrl) {
    const u32 kWindows[2][5] = {{1, 8, 0, 12, 0}, {1, 12, 0, 16, 0}};
    for (int nScheme = 0; nScheme < 2; ++nScheme) {
        p_objCtrl.setParamScheme(nScheme);
        for (u32 nPlace = 0; nPlace < 5; ++nPlace)
            p_objCtrl.setParameter((int)(KEY_SCHEME_ENABLE + nPlace),
                                   (int)kWindows[nScheme][nPlace], true);
    }
}

class SensorStressTest : public SensorTest {
  protected:
    SensorStressTest() : SensorTest(DeviceRoot::Sample) {}

    // One random operation in a thousand resets, a few rearrange the windows,
    // most set or read single keys; a short pause between them lets the sensor
    // thread find the lock free.
    void hostOperation(std::mt19937& p_objRandom, const std::vector<u32>& p_vecKeys) {
        int nKey = (int)p_vecKeys[p_objRandom() % p_vecKeys.size()];
        int nValue = 0;
        unsigned nDraw = p_objRandom() % 1000;
        if (nDraw < 1)
            ctrl.resetParameters();
        else if (nDraw < 20)
            arrangeWindows(ctrl);
        else if (nDraw < 60)
            ctrl.setParamMode(0 == p_objRandom() % 4 ? 0 : 1);
        else if (nDraw < 100)
            ctrl.setParamScheme((int)(p_objRandom() % 6));
        else if (nDraw < 120)
            ctrl.flush();
        else if (nDraw < 160)
            ctrl.resetToLastParameters();
        else if (nDraw < 260)
            ctrl.restore(nKey);
        else if (nDraw < 330)
            ctrl.getParamScheme(nValue);
        else if (nDraw < 360)
            ctrl.getParamMode(nValue);
        else if (nDraw < 600)
            ctrl.setParameter(nKey, (int)(p_objRandom() % 4), p_objRandom() % 2);
        else if (nDraw < 640)
            textOperation(p_objRandom, nKey);
        else if (nDraw < 660)
            uiOperation(p_objRandom);
        else if (nDraw < 680)
            otherOperation(p_objRandom);
        else
            ctrl.getParameter(nKey, nValue);
    }

    void textOperation(std::mt19937& p_objRandom, int p_nKey) {
        std::string strText;
        switch (p_objRandom() % 3) {
            case 0:
                ctrl.setParameters(
                    "(" + std::to_string(p_nKey) + "," + std::to_string(p_objRandom() % 4) + ")",
                    p_objRandom() % 2);
                break;
            case 1:
                ctrl.getParameters("(" + std::to_string(p_nKey) + ",2384)", strText);
                break;
            default:
                ctrl.getAllParameters(strText);
        }
    }

    void uiOperation(std::mt19937& p_objRandom) {
        switch (p_objRandom() % 3) {
            case 0:
                ctrl.getUIStyleFile();
                break;
            case 1:
                ctrl.getUILanguageFile(0);
                break;
            default:
                ctrl.getUICommonFile(0);
        }
    }

    // The unlocked operations: the lens, the ISP queries and the accessors.
    void otherOperation(std::mt19937& p_objRandom) {
        int nValue = 0, nRatio = 0;
        switch (p_objRandom() % 5) {
            case 0:
                ctrl.restoreAeMode();
                break;
            case 1:
                ctrl.getMirrorValue(nValue);
                break;
            case 2:
                ctrl.zoomIn();
                ctrl.getZoomValue(nValue, nRatio);
                break;
            case 3:
                // The host attaches its video module while the sensor thread runs.
                ctrl.setVideoStreamModule(p_objRandom() % 2 ? &video : nullptr);
                break;
            default:
                ctrl.getSensorStatus();
                ctrl.getDNMode(nValue);
        }
    }

    void hostLoop(unsigned p_nSeed, const std::vector<u32>& p_vecKeys) {
        std::mt19937 objRandom(p_nSeed);
        while (!stop.load()) {
            hostOperation(objRandom, p_vecKeys);
            operations.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(objRandom() % 200));
        }
    }

    VideoStreamModule video;
    ISensorController ctrl;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> operations{0};
};

TEST_F(SensorStressTest, HostOperationsAgainstTheSwitchingThread) {
    // A second of the scheme engine lasts a millisecond.
    host_sim::setTimeScale(0.001);
    host_sim::setClock(9, 0);
    ASSERT_TRUE(ctrl.init(sampleModule()));
    ISensorControllerPeer objPeer(ctrl);
    std::vector<KeyVal> vecFactory(objPeer.factory(), objPeer.factory() + objPeer.keyValSum());
    std::vector<u32> vecKeys;
    for (const KeyVal& st : vecFactory) vecKeys.push_back(st.key);
    ASSERT_FALSE(vecKeys.empty());
    arrangeWindows(ctrl);
    ctrl.setParamMode(1);

    uint64_t nSchemeChanges = 0;
    std::thread objClock([this, &nSchemeChanges] {
        int nLast = -1;
        for (unsigned n = 0; !stop.load(); ++n) {
            host_sim::setClock(n % 2 ? 13 : 9, 0);
            int nScheme = -1;
            ctrl.getParamScheme(nScheme);
            if (nScheme != nLast) ++nSchemeChanges;
            nLast = nScheme;
            if (0 == n % 64) isp_sim::clearCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::thread> vecHosts;
    for (int i = 0; i < kHostThreads; ++i)
        vecHosts.emplace_back([this, i, &vecKeys] { hostLoop(1000u + (unsigned)i, vecKeys); });

    std::this_thread::sleep_for(std::chrono::duration<double>(stressSeconds()));
    stop.store(true);
    for (std::thread& objHost : vecHosts) objHost.join();
    objClock.join();
    ASSERT_TRUE(objPeer.thread()->stop());
    RecordProperty("operations", std::to_string(operations.load()));
    RecordProperty("scheme_changes_seen", std::to_string(nSchemeChanges));

    ASSERT_EQ(vecFactory.size(), objPeer.keyValSum());
    for (u32 nRow = 0; nRow <= g_stSysConf.nSchemeSum; ++nRow)
        for (size_t i = 0; i < vecKeys.size(); ++i)
            ASSERT_EQ(vecKeys[i], objPeer.rows()[nRow][i].key) << "row " << nRow << " place " << i;
    ctrl.uinit();
}

// Hosts that call back to back, as a polling web page does, leave the lock
// free for no more than an instant; the switch must still get it at once.
TEST_F(SensorStressTest, BackToBackHostsNeitherStarveTheSwitchNorBlockAReset) {
    host_sim::setTimeScale(0.001);
    host_sim::setClock(9, 0);
    ASSERT_TRUE(ctrl.init(sampleModule()));
    // The mirror tells the video module which scheme a switch applied, and
    // when: after how many of the scheme engine's sleeps (one per turn).
    std::atomic<int> nMirror{-1};
    std::atomic<uint64_t> nWaitsAtMirror{0};
    video.setNotify([&](int p_nKey, int p_nValue) {
        if ((int)KEY_MIRROR == p_nKey) {
            nWaitsAtMirror.store(host_sim::waitCount());
            nMirror.store(p_nValue);
        }
        return 0;
    });
    ctrl.setVideoStreamModule(&video);
    // In fixed mode, so that no switch moves the rows being written; scheme 1
    // stays in force.
    auto arrange = [this] {
        ctrl.setParamMode(0);
        arrangeWindows(ctrl);
        for (int nScheme = 0; nScheme < 2; ++nScheme) {
            ctrl.setParamScheme(nScheme);
            ctrl.setParameter(KEY_BEAWAY, 0, true);
            ctrl.setParameter(KEY_MIRROR, nScheme, true);
        }
        host_sim::setClock(13, 0);
        ctrl.setParamMode(1);
    };
    arrange();
    struct Hosts : std::vector<std::thread> {
        std::atomic<bool>& stop;
        explicit Hosts(std::atomic<bool>& p_bStop) : stop(p_bStop) {}
        // Also on a failed assertion's early return.
        ~Hosts() { join(); }
        void join() {
            stop.store(true);
            for (std::thread& objHost : *this)
                if (objHost.joinable()) objHost.join();
        }
    } vecHosts(stop);
    vecHosts.emplace_back([this] {
        while (!stop.load()) ctrl.getUIStyleFile();
    });
    vecHosts.emplace_back([this] {
        for (unsigned n = 0; !stop.load(); ++n) {
            ctrl.setParameters("(34," + std::to_string(n % 100) + ")", n % 2);
            if (0 == n % 1024) isp_sim::clearCalls();
        }
    });
    // Turns from the window's start to its scheme's switch, counted from the
    // turns already begun once the clock is set: counted from before it, a
    // test thread preempted between the count and the set would blame the
    // engine for turns that judged the old time. Nothing when it never comes.
    auto turnsToSwitch = [&](int p_nHour, int p_nScheme) -> std::optional<int64_t> {
        nMirror.store(-1);
        const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        host_sim::setClock(p_nHour, 0);
        const uint64_t nWaits = host_sim::waitCount();
        while (nMirror.load() != p_nScheme) {
            if (std::chrono::steady_clock::now() > tGiveUp) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return (int64_t)nWaitsAtMirror.load() - (int64_t)nWaits;
    };
    // The window may open just after a turn judged: the next one switches.
    const int64_t kMaxTurns = 1;
    for (int nRound = 0; nRound < 10; ++nRound) {
        for (int nScheme : {0, 1}) {
            const std::optional<int64_t> optTurns = turnsToSwitch(nScheme ? 13 : 9, nScheme);
            ASSERT_TRUE(optTurns) << "round " << nRound << ": no switch to " << nScheme;
            EXPECT_LE(*optTurns, kMaxTurns) << "round " << nRound << ", switch to " << nScheme;
        }
    }
    EXPECT_TRUE(ctrl.resetParameters());
    arrange();
    for (int nScheme : {0, 1})
        EXPECT_TRUE(turnsToSwitch(nScheme ? 13 : 9, nScheme)) << "after the reset";
    vecHosts.join();
    ctrl.uinit();
}

}  // namespace
