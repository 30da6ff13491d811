// The host's window rule refuses every window the module's flush refuses, with
// the same result, and refuses nothing more than a minute past 59.
#include <string>

#include "ModelFixture.h"
#include "SchemeWindow.h"

namespace {

using sensorctl::WindowFault;
using sensorctl::WindowTimes;

struct WindowCase {
    WindowTimes window;
    WindowFault fault;
};

std::string text(const WindowTimes& p_stWin) { return sensorctl::windowText(p_stWin); }

const WindowCase kCases[] = {
    {{8, 0, 17, 30}, WindowFault::None},
    {{0, 0, 24, 0}, WindowFault::None},  // the whole day: the end may be 24:00 itself
    {{23, 59, 24, 0}, WindowFault::None},
    {{24, 0, 24, 0}, WindowFault::StartNotBeforeEnd},
    {{24, 1, 24, 30}, WindowFault::StartPastDay},
    {{25, 0, 26, 0}, WindowFault::StartPastDay},
    {{8, 0, 24, 1}, WindowFault::EndPastDay},
    {{8, 0, 8, 0}, WindowFault::StartNotBeforeEnd},
    {{18, 0, 6, 0}, WindowFault::StartNotBeforeEnd},  // no window runs past midnight
    {{8, 75, 9, 0}, WindowFault::MinutePastHour},     // 875 before 900: the module flushes it
    {{8, 60, 10, 0}, WindowFault::MinutePastHour},
    {{8, 0, 9, 99}, WindowFault::MinutePastHour},
    {{23, 99, 24, 0}, WindowFault::MinutePastHour},
    {{4294967295u, 0, 1, 0}, WindowFault::StartPastDay},
};

TEST(SchemeWindowRuleTest, NamesEachFaultOfATable) {
    for (const WindowCase& c : kCases) {
        EXPECT_EQ(c.fault, sensorctl::windowFault(c.window)) << text(c.window);
        EXPECT_EQ(c.fault == WindowFault::None, sensorctl::faultReason(c.fault).code.empty())
            << text(c.window);
    }
}

TEST(SchemeWindowRuleTest, FlushResultsAndFaultsNameEachOther) {
    for (WindowFault eFault :
         {WindowFault::StartPastDay, WindowFault::EndPastDay, WindowFault::StartNotBeforeEnd})
        EXPECT_EQ(eFault, sensorctl::faultOfFlushResult(sensorctl::flushResultOf(eFault)));
    EXPECT_EQ(0, sensorctl::flushResultOf(WindowFault::MinutePastHour)) << "the module's own check";
    EXPECT_EQ(WindowFault::None, sensorctl::faultOfFlushResult(0));
    EXPECT_EQ(WindowFault::None, sensorctl::faultOfFlushResult(-5));
}

using SchemeWindowModuleTest = ModelTest;

// Whatever the host accepts, flush writes; whatever flush refuses, the host
// refuses with flush's result.
TEST_F(SchemeWindowModuleTest, TheHostRuleHoldsToTheModulesFlushCheck) {
    for (const WindowCase& c : kCases) {
        const WindowTimes& w = c.window;
        const std::string strPairs =
            "(8001," + std::to_string(w.startHour) + ")(8002," + std::to_string(w.startMinute) +
            ")(8003," + std::to_string(w.endHour) + ")(8004," + std::to_string(w.endMinute) + ")";
        ASSERT_EQ(0, ctrl->setParameters(strPairs, true)) << strPairs;
        const int nModule = ctrl->paramCheck();
        const WindowFault eHost = sensorctl::windowFault(w);
        EXPECT_EQ(nModule, sensorctl::flushResultOf(eHost)) << text(w);
        if (nModule == 0) {
            EXPECT_TRUE(eHost == WindowFault::None || eHost == WindowFault::MinutePastHour)
                << text(w);
        }
    }
}

}  // namespace
