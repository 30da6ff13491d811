// A power cut while flush writes the scheme file: the next start finds the
// scheme as it was saved before, whole.
#include "ScenarioTest.h"

class PowerCutTest : public ScenarioTest, public ::testing::WithParamInterface<double> {};

TEST_P(PowerCutTest, NextStartLoadsTheLastWholeScheme) {
    start(4);
    ASSERT_TRUE(ctrl->setParamMode(0));
    ASSERT_TRUE(ctrl->setParamScheme(0));
    u32 nKey = plainKeys().at(0);
    u32 nFactory = valueOf(row(0), nKey);
    // The old scheme differs from the factory set, so that a rebuilt file shows.
    ASSERT_EQ(0, ctrl->setParameter((int)nKey, (int)nFactory + 1, true));
    ASSERT_EQ(0, ctrl->flush());
    std::vector<KeyVal> vecOld = row(0);
    ASSERT_EQ(0, ctrl->setParameter((int)nKey, (int)nFactory + 2, true));
    std::vector<KeyVal> vecNew = row(0);

    const int64_t nCut = (int64_t)(GetParam() * (double)(vecNew.size() * sizeof(KeyVal)));
    host_sim::cutWritesAfter("/mnt/mtd/code/config_file/", nCut);
    ctrl->flush();
    host_sim::cutWritesAfter("/mnt/mtd/code/config_file/", -1);
    ctrl->uinit();
    start(4);

    std::vector<KeyVal> vecLoaded = row(0);
    EXPECT_TRUE(vecLoaded == vecOld || vecLoaded == vecNew) << "cut after " << nCut << " bytes";
    EXPECT_EQ(vecLoaded, schemeFile(0)) << "cut after " << nCut << " bytes";
}

INSTANTIATE_TEST_SUITE_P(CutAt, PowerCutTest, ::testing::Values(0.0, 0.01, 0.5, 0.99));
