// The scheme engine on a started controller: which window wins, what a switch
// sends to the ISP and what holds a switch back.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "GThread.h"
#include "ScenarioTest.h"

namespace {

// Start and end are hour times 100 plus minute, as setWindow takes them.
struct Window {
    u32 enable, start, end;
};

// An expected 4 is the factory row, the answer when no enabled window covers the time.
struct JudgeCase {
    Window windows[4];
    int hour, minute;
    int expected;
};

// Spans the whole day, so only the enable value keeps it from winning.
const Window kOff = {0, 0, 2400};

}  // namespace

// Scheme 0 is in force at 11:00, scheme 1 takes over at 12:00, and the two differ only in window
// keys, keyA and keyB.
class SchemeSwitchTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        start(4);
        // Scheme 0 before noon, scheme 1 after; scheme 1 differs in two keys.
        setWindow(0, 1, 0, 1200);
        // 1200 ends one window and begins the other. The end is exclusive and the start inclusive,
        // so 12:00 belongs to scheme 1 alone.
        setWindow(1, 1, 1200, 2400);
        setWindow(2, 0, 0, 2400);
        setWindow(3, 0, 0, 2400);
        std::vector<u32> vecPlain = plainKeys();
        ASSERT_LE(2u, vecPlain.size());
        keyA = vecPlain[0];
        keyB = vecPlain[1];
        valueA0 = valueOf(row(0), keyA);
        valueB0 = valueOf(row(0), keyB);
        // The amounts differ, 1 and 2, so a value that lands on the wrong key is noticed.
        ctrl->setKeyValToCache(1, keyA, valueA0 + 1, false);
        ctrl->setKeyValToCache(1, keyB, valueB0 + 2, false);
        // This turn puts scheme 0 in force, and the log is cleared after it, so a test sees only
        // the commands it caused itself.
        host_sim::setClock(11, 0);
        turn();
        ASSERT_EQ(0, peer().curScheme());
        isp_sim::clearCalls();
    }

    u32 keyA = 0, keyB = 0, valueA0 = 0, valueB0 = 0;
};

TEST_F(SchemeSwitchTest, JudgeTakesTheFirstEnabledWindowCoveringTheTime) {
    // The cases pin the edges. A window 800-1800 holds at 8:00 and 17:59 but not at 7:59 or 18:00.
    // Where two overlap at 13:00 the lower number wins. A window that runs past midnight,
    // 2200-600, matches neither 23:00 nor 5:00, and 800-800 is empty. Any enable value but 0
    // counts, as 7 does.
    const JudgeCase kCases[] = {
        {{{1, 0, 2400}, {1, 800, 1800}, kOff, kOff}, 9, 0, 0},
        {{kOff, {1, 800, 1800}, kOff, kOff}, 8, 0, 1},
        {{kOff, {1, 800, 1800}, kOff, kOff}, 7, 59, 4},
        {{kOff, {1, 800, 1800}, kOff, kOff}, 17, 59, 1},
        {{kOff, {1, 800, 1800}, kOff, kOff}, 18, 0, 4},
        {{kOff, {0, 800, 1800}, kOff, kOff}, 9, 0, 4},
        {{kOff, kOff, {1, 1000, 1400}, {1, 1200, 1600}}, 13, 0, 2},
        {{kOff, kOff, {1, 1000, 1400}, {1, 1200, 1600}}, 15, 0, 3},
        {{{1, 2200, 600}, kOff, kOff, kOff}, 23, 0, 4},
        {{{1, 2200, 600}, kOff, kOff, kOff}, 5, 0, 4},
        {{kOff, kOff, kOff, {1, 0, 2400}}, 23, 59, 3},
        {{kOff, kOff, kOff, {1, 0, 2400}}, 0, 0, 3},
        {{kOff, {1, 800, 800}, kOff, kOff}, 8, 0, 4},
        {{kOff, {7, 830, 831}, kOff, kOff}, 8, 30, 1},
    };
    for (const JudgeCase& c : kCases) {
        std::ostringstream objTrace;
        // All four windows are written for each case, so nothing is left over from the case
        // before.
        for (int i = 0; i < 4; ++i) {
            setWindow(i, c.windows[i].enable, c.windows[i].start, c.windows[i].end);
            objTrace << "[" << c.windows[i].enable << " " << c.windows[i].start << "-"
                     << c.windows[i].end << "] ";
        }
        host_sim::setClock(c.hour, c.minute);
        // No case expects -1, so a call that sets nothing is noticed.
        int nScheme = -1;
        EXPECT_EQ(SNS_SUCCESS, ctrl->judgeCurScheme(nScheme));
        EXPECT_EQ(c.expected, nScheme) << objTrace.str() << "at " << c.hour << ":" << c.minute;
    }
}

TEST_F(SchemeSwitchTest, SwitchSendsOnlyWhatDiffersFromThePreviousScheme) {
    host_sim::setClock(12, 0);
    turn();
    EXPECT_EQ(1, peer().curScheme());
    EXPECT_EQ(0, peer().lastScheme());
    // The commands come in layout order, keyA before keyB, and no other plain key is sent because
    // the rows agree there.
    EXPECT_EQ((std::vector<u32>{keyA, keyB}), setCommands());
    EXPECT_EQ(valueA0 + 1, isp_sim::value(keyA));
    EXPECT_EQ(valueB0 + 2, isp_sim::value(keyB));

    isp_sim::clearCalls();
    turn();
    EXPECT_TRUE(setCommands().empty()) << "the scheme in force is not applied again";

    // One minute back, 1159 lies in scheme 0's window again, and the same two keys go back to
    // their old values.
    host_sim::setClock(11, 59);
    turn();
    EXPECT_EQ(0, peer().curScheme());
    EXPECT_EQ((std::vector<u32>{keyA, keyB}), setCommands());
    EXPECT_EQ(valueA0, isp_sim::value(keyA));
    EXPECT_EQ(0u, peer().flags() & ISensorController::switching_flag);
}

// Scheme 0 is in force since SetUp, so choosing it again must not send its row a second time.
TEST_F(SchemeSwitchTest, SelectingTheSchemeInForceAppliesNothing) {
    EXPECT_TRUE(ctrl->setParamScheme(0));
    EXPECT_TRUE(setCommands().empty());
}

TEST_F(SchemeSwitchTest, FixedModeHoldsTheChosenScheme) {
    ASSERT_TRUE(ctrl->setParamMode(0));
    ASSERT_TRUE(ctrl->setParamScheme(2));
    // By the clock scheme 0 would win at 11:00 and scheme 1 at 12:00 and 23:00; the turns must
    // leave scheme 2 alone.
    for (int nHour : {11, 12, 23}) {
        host_sim::setClock(nHour, 0);
        turn();
        EXPECT_EQ(2, peer().curScheme()) << "at " << nHour << ":00";
    }
    // The clock still stands at 23:00, inside scheme 1's window of 1200-2400.
    ASSERT_TRUE(ctrl->setParamMode(1));
    turn();
    EXPECT_EQ(1, peer().curScheme()) << "automatic again: the time of day decides";
}

TEST_F(SchemeSwitchTest, ModeOutsideZeroAndOneCountsAsAutomatic) {
    ASSERT_TRUE(ctrl->setParamMode(2));
    int nMode = 0;
    ASSERT_TRUE(ctrl->getParamMode(nMode));
    // The mode is stored as given, not turned into 1; only its effect is that of automatic.
    EXPECT_EQ(2, nMode);
    host_sim::setClock(12, 0);
    turn();
    EXPECT_EQ(1, peer().curScheme());
}

TEST_F(SchemeSwitchTest, SchemeOutsideTheRowsKeepsTheSchemeInForce) {
    // Rows run from 0 to 4 with the factory row last, so 5 is the first number outside. The call
    // still reports success, though it changes nothing.
    for (int nScheme : {-1, 5, 1000}) {
        EXPECT_TRUE(ctrl->setParamScheme(nScheme)) << nScheme;
        EXPECT_EQ(0, peer().curScheme()) << nScheme;
    }
    EXPECT_TRUE(setCommands().empty());
}

TEST_F(SchemeSwitchTest, FactorySchemeIsAppliedButNeverWritten) {
    std::vector<KeyVal> vecFactory = factory();
    // The factory row is changed straight in the cache, so applying scheme 4 has a visible effect
    // on keyA.
    ctrl->setKeyValToCache(4, keyA, valueA0 + 7, true);
    ASSERT_TRUE(ctrl->setParamMode(0));
    ASSERT_TRUE(ctrl->setParamScheme(4));
    EXPECT_EQ(valueA0 + 7, isp_sim::value(keyA));
    EXPECT_EQ(0, ctrl->setParameter((int)keyB, (int)valueB0 + 3, true));
    // setParameter reports success in the factory scheme, yet the row keeps its value for keyB;
    // only that key is compared, as keyA was changed above.
    EXPECT_EQ(valueOf(vecFactory, keyB), valueOf(factory(), keyB));
}

TEST_F(SchemeSwitchTest, BusyFlagsHoldTheAutomaticSwitch) {
    // At 12:00 a switch is due on every turn, so a scheme that stays at 0 shows that the flag
    // alone held it.
    host_sim::setClock(12, 0);
    for (u32 nFlag :
         {(u32)ISensorController::resetting_flag, (u32)ISensorController::restoring_flag,
          (u32)ISensorController::switching_flag}) {
        peer().setFlags(nFlag);
        // The count keeps growing through the test, so each flag is judged by the difference.
        uint64_t nWaits = host_sim::waitCount();
        turn();
        EXPECT_EQ(0, peer().curScheme()) << "flag " << nFlag;
        // During a reset the turn does not even sleep.
        EXPECT_EQ(ISensorController::resetting_flag == nFlag ? 0u : 1u,
                  host_sim::waitCount() - nWaits)
            << "flag " << nFlag;
        peer().clearFlags(nFlag);
    }
    EXPECT_TRUE(setCommands().empty());
    // With the flags gone the switch still happens: it was put off, not lost.
    turn();
    EXPECT_EQ(1, peer().curScheme());
}

// A busy host hands the lock over: the turn waits out the operation in
// progress, and an operation that arrives meanwhile comes after the switch.
TEST_F(SchemeSwitchTest, TurnGetsTheLockBeforeTheNextHostOperation) {
    host_sim::setClock(12, 0);
    peer().mutex().Lock(__FILE__, __LINE__);
    // The host thread starts only once the turn is known to be waiting, which fixes the order in
    // which the two ask for the lock.
    std::thread objSensor([this] { turn(); });
    while (!peer().turnWaiting()) std::this_thread::yield();
    int nSeen = -1;
    std::thread objHost([&] { ctrl->getParamScheme(nSeen); });
    // Time for the host to reach the lock, where it would overtake a mere try-lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(-1, nSeen) << "a host operation ran while the lock was held";
    peer().mutex().Unlock(__FILE__, __LINE__);
    // Both threads are joined before the results are read, so neither can still be changing them.
    objSensor.join();
    objHost.join();
    EXPECT_EQ(1, peer().curScheme());
    EXPECT_EQ(1, nSeen) << "the host operation overtook the waiting switch";
    EXPECT_FALSE(peer().turnWaiting());
}

// The reset holds the lock while it waits for the sensor thread to end.
TEST_F(SchemeSwitchTest, TurnNeverWaitsForTheLockDuringAReset) {
    host_sim::setClock(12, 0);
    peer().mutex().Lock(__FILE__, __LINE__);
    peer().setFlags(ISensorController::resetting_flag);
    // The turn has to come back by itself although the lock is taken, and it must not even
    // announce that it waits.
    turn();
    EXPECT_FALSE(peer().turnWaiting());
    peer().clearFlags(ISensorController::resetting_flag);

    // The second half raises the flag when the turn is already waiting. The lock is still held at
    // the join, so the join returns only if the turn gives up.
    std::thread objSensor([this] { turn(); });
    while (!peer().turnWaiting()) std::this_thread::yield();
    peer().setFlags(ISensorController::resetting_flag);
    objSensor.join();
    EXPECT_FALSE(peer().turnWaiting());
    peer().clearFlags(ISensorController::resetting_flag);
    peer().mutex().Unlock(__FILE__, __LINE__);
    EXPECT_EQ(0, peer().curScheme());
}

// The host's changes wait, lock held, until a running switch has cleared its flag.
TEST_F(SchemeSwitchTest, ModeAndSchemeChangesWaitForARunningSwitch) {
    // Mode and scheme are the values expected once the change has gone through; before that they
    // must still be 1 and 0.
    const struct {
        const char* name;
        std::function<bool(ISensorController&)> change;
        int mode, scheme;
    } kChanges[] = {
        {"setParamMode", [](ISensorController& c) { return c.setParamMode(0); }, 0, 0},
        {"setParamScheme", [](ISensorController& c) { return c.setParamScheme(2); }, 1, 2},
    };
    // The flag is set by hand in place of a running switch, so the test decides when the switch
    // ends.
    for (const auto& c : kChanges) {
        peer().setFlags(ISensorController::switching_flag);
        uint64_t nWaits = host_sim::waitCount();
        std::atomic<bool> bReturned{false};
        // The change runs in its own thread, since it returns only after the flag below is
        // cleared.
        std::thread objHost([&] {
            EXPECT_TRUE(c.change(*ctrl)) << c.name;
            bReturned = true;
        });
        while (!bReturned && host_sim::waitCount() - nWaits < 3) std::this_thread::yield();
        // Three more waits counted without a return show that the host keeps waiting instead of
        // passing after one sleep.
        EXPECT_FALSE(bReturned) << c.name << " returned while the switch ran";
        EXPECT_EQ(1, peer().paramMode()) << c.name;
        EXPECT_EQ(0, peer().curScheme()) << c.name;
        peer().clearFlags(ISensorController::switching_flag);
        objHost.join();
        EXPECT_EQ(c.mode, peer().paramMode()) << c.name;
        EXPECT_EQ(c.scheme, peer().curScheme()) << c.name;
        // Back to automatic, because the next change is checked against mode 1 while it waits.
        ASSERT_TRUE(ctrl->setParamMode(1));
    }
}

TEST_F(SchemeSwitchTest, FailingHandlerEndsTheRowButTheSwitchStands) {
    isp_sim::failCommand(keyA, IA_CMD_OPT_SET, -3);
    host_sim::setClock(12, 0);
    turn();
    // Scheme 1 counts as in force although its row was cut short at keyA. That is why the turn
    // below finds nothing to switch and sends nothing.
    EXPECT_EQ(1, peer().curScheme());
    EXPECT_EQ((std::vector<u32>{keyA}), setCommands()) << "keyB comes after the failed pair";
    EXPECT_EQ(valueB0, isp_sim::value(keyB));

    isp_sim::clearCalls();
    turn();
    EXPECT_TRUE(setCommands().empty()) << "the next turns do not retry";
}

TEST_F(ScenarioTest, FirstSwitchAfterInitAppliesEveryPair) {
    // The log is cleared before the start, because the commands looked for are sent within it.
    isp_sim::clearCalls();
    start(4);
    int nScheme = -1;
    ASSERT_TRUE(ctrl->getParamScheme(nScheme));
    int nJudged = -1;
    ctrl->judgeCurScheme(nJudged);
    ASSERT_EQ(nJudged, nScheme);
    // No scheme was in force before, so there is no row to compare with and each plain key has to
    // be sent.
    EXPECT_EQ(-1, peer().lastScheme());

    std::vector<u32> vecSet = setCommands();
    std::vector<KeyVal> vecRow = row(nScheme);
    for (u32 nKey : plainKeys()) {
        EXPECT_NE(vecSet.end(), std::find(vecSet.begin(), vecSet.end(), nKey)) << nKey;
        EXPECT_EQ(valueOf(vecRow, nKey), isp_sim::value(nKey)) << nKey;
    }
}

// The running thread, with instant waits: the switch follows the clock.
TEST_F(ScenarioTest, RunningThreadFollowsTheClock) {
    createFiles(4);
    std::vector<KeyVal> vecRow0 = schemeFile(0), vecRow1 = schemeFile(1);
    // Writes a window into the first five places of a row: 1200 to 2400 becomes 12, 0, 24, 0.
    auto setPlace = [](std::vector<KeyVal>& v, u32 p_nEnable, u32 p_nStart, u32 p_nEnd) {
        v[0].value = p_nEnable;
        v[1].value = p_nStart / 100;
        v[2].value = p_nStart % 100;
        v[3].value = p_nEnd / 100;
        v[4].value = p_nEnd % 100;
    };
    setPlace(vecRow0, 1, 0, 1200);
    setPlace(vecRow1, 1, 1200, 2400);
    // The last value is raised by 1, so reading it back tells scheme 1's row from the one written
    // before.
    vecRow1.back().value += 1;
    writeSchemeFile(0, vecRow0);
    writeSchemeFile(1, vecRow1);
    host_sim::setClock(11, 0);

    // init is called directly because start would stop the thread that this test needs.
    ASSERT_TRUE(ctrl->init(module(4)));
    int nScheme = -1;
    ASSERT_TRUE(ctrl->getParamScheme(nScheme));
    EXPECT_EQ(0, nScheme);

    host_sim::setClock(12, 0);
    while (ctrl->getParamScheme(nScheme) && 1 != nScheme) std::this_thread::yield();
    int nValue = -1;
    // The value is read through the controller's public call and must be the one from the file of
    // the scheme now in force.
    ASSERT_TRUE(ctrl->getParameter((int)vecRow1.back().key, nValue));
    EXPECT_EQ(vecRow1.back().value, (u32)nValue);
}
