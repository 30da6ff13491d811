// getSensorType takes no lock, and a reset clears and refills the system
// configuration meanwhile: readers must always see the type in force.
#include <atomic>
#include <thread>
#include <vector>

#include "SampleModule.h"
#include "SensorTest.h"
#include "StressBudget.h"

namespace {

const int kReaders = 3;

// 1,000 unless SENSOR_STRESS_RESETS says otherwise (an emulated run takes fewer).
int resets() { return (int)stressBudget("SENSOR_STRESS_RESETS", 1000); }

class SensorTypeStressTest : public SensorTest {
  protected:
    SensorTypeStressTest() : SensorTest(DeviceRoot::Sample) {}
};

TEST_F(SensorTypeStressTest, ReadersNeverSeeZeroDuringResets) {
    ISensorController ctrl;
    ASSERT_TRUE(ctrl.init(sampleModule()));
    const int nType = ctrl.getSensorType();
    ASSERT_NE(0, nType);

    std::atomic<bool> bStop{false};
    std::atomic<long> nReads{0};
    std::atomic<long> nWrong{0};
    std::vector<std::thread> vecReaders;
    for (int i = 0; i < kReaders; ++i) {
        vecReaders.emplace_back([&] {
            while (!bStop.load()) {
                if (ctrl.getSensorType() != nType) ++nWrong;
                ++nReads;
                std::this_thread::yield();
            }
        });
    }
    int nFailed = 0;
    const int nResets = resets();
    for (int i = 0; i < nResets; ++i)
        if (!ctrl.resetParameters()) ++nFailed;
    bStop = true;
    for (std::thread& objReader : vecReaders) objReader.join();
    ctrl.uinit();

    EXPECT_EQ(0, nFailed) << "resets that failed";
    EXPECT_EQ(0, nWrong.load()) << "wrong answers in " << nReads.load() << " reads";
    EXPECT_LT(0, nReads.load());
}

}  // namespace
