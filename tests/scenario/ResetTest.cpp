// The factory reset and the return to the saved scheme.
#include <functional>

#include "GThread.h"
#include "ScenarioTest.h"
#include "SystemInfoParser.h"

// Each test begins with scheme 1 chosen in fixed mode out of four, the sensor thread stopped, and
// three plain keys whose saved values were read from the scheme's file.
class ResetTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        start(4);
        ASSERT_TRUE(ctrl->setParamMode(0));
        ASSERT_TRUE(ctrl->setParamScheme(1));
        std::vector<u32> vecPlain = plainKeys();
        ASSERT_LE(3u, vecPlain.size());
        // plainKeys walks the factory row, so the three keys stand in layout order; the test of
        // the rejected pair relies on that.
        keys.assign(vecPlain.begin(), vecPlain.begin() + 3);
        for (u32 nKey : keys) saved.push_back(valueOf(schemeFile(1), nKey));
    }

    // The reset starts the sensor thread again; a busy flag that the reset does
    // not own holds its switches, so the state the reset left can be read.
    void resetHoldingTheThread() {
        // The flag must be up before the reset starts the thread and stay up until the thread has
        // stopped. Otherwise a turn could switch the scheme by the clock before the test reads it.
        peer().setFlags(ISensorController::restoring_flag);
        ASSERT_TRUE(ctrl->resetParameters());
        ASSERT_TRUE(peer().thread()->stop());
        peer().clearFlags(ISensorController::restoring_flag);
    }

    std::vector<u32> keys, saved;
};

TEST_F(ResetTest, ResetParametersReturnsToTheFactoryState) {
    // Flushing a changed value makes scheme 1's file differ from the factory set, so a reset that
    // left the file alone would show.
    ASSERT_EQ(0, ctrl->setParameter((int)keys[0], (int)saved[0] + 7, true));
    ASSERT_EQ(0, ctrl->flush());
    // With four schemes the files run from sensor0.cfg to sensor3.cfg; number 7 belongs to none of
    // them, and the reset has to remove it too.
    root->write(schemePath(7), "stale");
    std::string strVersion = root->read("/mnt/mtd/code/config_file/snsversion.cfg");

    resetHoldingTheThread();

    // SetUp left scheme 1 and mode 0, so 0 and 1 below can only come from the reset.
    int nScheme = -1, nMode = -1;
    ASSERT_TRUE(ctrl->getParamScheme(nScheme));
    ASSERT_TRUE(ctrl->getParamMode(nMode));
    EXPECT_EQ(0, nScheme);
    EXPECT_EQ(1, nMode);
    std::vector<KeyVal> vecFactory = factory();
    EXPECT_EQ(valueOf(vecFactory, keys[0]), isp_sim::value(keys[0]))
        << "the factory set reached the ISP";
    for (int i = 0; i < 4; ++i) {
        // Place 0 of a row is the window's enable key: after a reset scheme 0 is enabled and the
        // other three are not, whatever the factory row holds there.
        vecFactory[0].value = 0 == i ? 1 : 0;
        EXPECT_EQ(vecFactory, schemeFile(i)) << "scheme " << i;
        EXPECT_EQ(vecFactory, row(i)) << "scheme " << i;
    }
    EXPECT_FALSE(root->exists(schemePath(7)));
    EXPECT_EQ(strVersion, root->read("/mnt/mtd/code/config_file/snsversion.cfg"));
    EXPECT_EQ(0u, peer().flags() & ISensorController::resetting_flag);
    EXPECT_EQ(1, ctrl->getSensorStatus());
    EXPECT_FALSE(root->exists("/mnt/mtd/code/config_file/factory_reset.mark"));
    EXPECT_EQ(std::string::npos, errorLog().find("[sensor assert]")) << errorLog();
}

// No flag holds the thread here, as only its running counts; TearDown ends it through uinit.
TEST_F(ResetTest, ResetParametersRestartsTheSensorThread) {
    ASSERT_TRUE(ctrl->resetParameters());
    EXPECT_TRUE(peer().thread()->isRunning());
}

// The sign is the text of the debug sign, whose number is the level; schemes and moduleId are what
// the controller must show after the reset.
struct ResetSourceCase {
    const char* name;
    const char* sign;
    bool matchingHardware;
    u32 schemes;
    int moduleId;
};

void PrintTo(const ResetSourceCase& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

class ResetSourceTest : public ResetTest, public ::testing::WithParamInterface<ResetSourceCase> {};

// Above level 5 the reset reads the module record afresh from the device.
TEST_P(ResetSourceTest, ModuleRecordComesFromTheLevelsSource) {
    const ResetSourceCase& c = GetParam();
    MachineInfo objMachine;
    // The record on the device is written with the model and code parsed here, so it matches this
    // camera unless the case swaps in a model that no camera has.
    ASSERT_TRUE(SystemInfoParser::parseMachineInfo(
        root->path("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), objMachine));
    std::string strModel = c.matchingHardware ? objMachine.getHardwareModel() : "NO-SUCH-MODEL";
    // The device's record says module 7 with two schemes, while the controller was started with
    // four. A reset that uses it ends with 2 and 7, one that keeps the last record with 4 and 3.
    root->write("/hd1/moduleConfig/moduleConfig.xml",
                "<moduleConfig><hardware model=\"" + strModel + "\" code=\"" +
                    objMachine.getHardwareCode() +
                    "\"><module id=\"7\" parameters=\"fresh\" detail=\"(max_scheme=2)\"/>"
                    "</hardware></moduleConfig>");
    root->setDebugSign(c.sign);

    resetHoldingTheThread();

    EXPECT_EQ(c.schemes, g_stSysConf.nSchemeSum) << c.name;
    EXPECT_EQ(c.moduleId, ctrl->getSensorType()) << c.name;
    // With two schemes only files 0 and 1 may exist: 2 and 3 were there before the reset and must
    // not come back.
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(i < c.schemes, root->exists(schemePath((int)i))) << c.name << ", scheme " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Level, ResetSourceTest,
    ::testing::Values(ResetSourceCase{"debug_reads_the_device", "6\n", true, 2, 7},
                      ResetSourceCase{"normal_keeps_the_last_record", "1\n", true, 4, 3},
                      ResetSourceCase{"no_module_keeps_the_last_record", "6\n", false, 4, 3}),
    [](const ::testing::TestParamInfo<ResetSourceCase>& info) {
        return std::string(info.param.name);
    });

// The change reached the row and the ISP but not the file, so this one key is all that differs and
// all that may be sent.
TEST_F(ResetTest, ResetToLastParametersReappliesWhatWasNotFlushed) {
    ASSERT_EQ(0, ctrl->setParameter((int)keys[1], (int)saved[1] + 3, true));
    isp_sim::clearCalls();

    EXPECT_TRUE(ctrl->resetToLastParameters());
    EXPECT_EQ((std::vector<u32>{keys[1]}), setCommands());
    EXPECT_EQ(saved[1], isp_sim::value(keys[1]));
    EXPECT_EQ(schemeFile(1), row(1));
    EXPECT_EQ(0u, peer().flags() & ISensorController::restoring_flag);
}

// After the flush the file equals the row, so there is no difference to send.
TEST_F(ResetTest, ResetToLastParametersAfterFlushAppliesNothing) {
    ASSERT_EQ(0, ctrl->setParameter((int)keys[1], (int)saved[1] + 3, true));
    ASSERT_EQ(0, ctrl->flush());
    isp_sim::clearCalls();

    EXPECT_TRUE(ctrl->resetToLastParameters());
    EXPECT_TRUE(setCommands().empty());
}

TEST_F(ResetTest, ResetToLastParametersInTheFactorySchemeTouchesNothing) {
    // Rows 0 to 3 are the schemes and row 4 is the factory set, which has no saved file to return
    // to.
    ASSERT_TRUE(ctrl->setParamScheme(4));
    // Scheme 1's file is taken away so that a call which still turned to it would have nothing to
    // read.
    root->remove(schemePath(1));
    isp_sim::clearCalls();

    EXPECT_TRUE(ctrl->resetToLastParameters());
    EXPECT_TRUE(setCommands().empty());
    EXPECT_EQ(0u, peer().flags() & ISensorController::restoring_flag);
}

TEST_F(ResetTest, ResetToLastParametersStopsAtARejectedPair) {
    for (size_t i = 0; i < 3; ++i)
        ASSERT_EQ(0, ctrl->setParameter((int)keys[i], (int)saved[i] + 1, true));
    // The pairs go out in layout order: the first is restored, the second is refused and the third
    // is never tried. Row and ISP then still agree on the unsaved value of the third.
    isp_sim::failCommand(keys[1], IA_CMD_OPT_SET, -3);

    EXPECT_FALSE(ctrl->resetToLastParameters());
    std::vector<KeyVal> vecRow = row(1);
    EXPECT_EQ(saved[0], valueOf(vecRow, keys[0])) << "before the rejected pair";
    EXPECT_EQ(saved[1] + 1, valueOf(vecRow, keys[1]));
    EXPECT_EQ(saved[2] + 1, valueOf(vecRow, keys[2])) << "after the rejected pair";
    EXPECT_EQ(saved[2] + 1, isp_sim::value(keys[2]));
}
