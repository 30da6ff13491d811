// The host's single-key operations on the scheme in force, and flush.
#include "ScenarioTest.h"

namespace {

// A command number that is no key of the map nor of the style.
const u32 kForeignKey = 148;

}  // namespace

// Fixture that puts one plain key of scheme 1 under test. key is the first of plainKeys() and
// stored is what scheme 1 holds for it before the test body runs.
class SingleKeyTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        start(4);
        ASSERT_TRUE(ctrl->setParamMode(0));
        ASSERT_TRUE(ctrl->setParamScheme(1));
        key = plainKeys().at(0);
        stored = valueOf(row(1), key);
        // Cleared last, so that setCommands() in a test lists what the test itself sent and not
        // the commands of the start and the scheme switch above.
        isp_sim::clearCalls();
    }

    u32 key = 0, stored = 0;
};

TEST_F(SingleKeyTest, PreviewThenRestorePutsTheStoredValueBack) {
    std::vector<KeyVal> vecRow = row(1);
    // With false as the last argument the value reaches the ISP but not the row, so restore still
    // finds the old value there.
    EXPECT_EQ(0, ctrl->setParameter((int)key, (int)stored + 5, false));
    EXPECT_EQ(stored + 5, isp_sim::value(key));
    int nValue = -1;
    ASSERT_TRUE(ctrl->getParameter((int)key, nValue));
    EXPECT_EQ(stored, (u32)nValue) << "the store answers, not the ISP";

    EXPECT_EQ(0, ctrl->restore((int)key));
    EXPECT_EQ(stored, isp_sim::value(key));
    EXPECT_EQ(vecRow, row(1));
}

TEST_F(SingleKeyTest, CachedSetStoresInMemoryAndFlushWritesTheFile) {
    // This has to come first: the command list is still empty from SetUp, and the changed value
    // below would fill it.
    EXPECT_EQ(0, ctrl->setParameter((int)key, (int)stored, true));
    EXPECT_TRUE(setCommands().empty()) << "the stored value is in force already";

    std::vector<KeyVal> vecFile = schemeFile(1);
    EXPECT_EQ(0, ctrl->setParameter((int)key, (int)stored + 1, true));
    EXPECT_EQ(stored + 1, isp_sim::value(key));
    EXPECT_EQ(stored + 1, valueOf(row(1), key));
    EXPECT_EQ(vecFile, schemeFile(1)) << "nothing reaches flash before flush";

    EXPECT_EQ(0, ctrl->flush());
    EXPECT_EQ(row(1), schemeFile(1));
}

TEST_F(SingleKeyTest, KeyOutsideTheSchemeIsReadFromTheIsp) {
    isp_sim::setValue(kForeignKey, 77);
    int nValue = -1;
    ASSERT_TRUE(ctrl->getParameter((int)kForeignKey, nValue));
    EXPECT_EQ(77, nValue);

    // With the ISP read made to fail the call fails too, so the 77 read before is not answered
    // from a saved copy.
    isp_sim::failCommand(kForeignKey, IA_CMD_OPT_GET, -1);
    EXPECT_FALSE(ctrl->getParameter((int)kForeignKey, nValue));
}

TEST_F(SingleKeyTest, RestoreOfAKeyOutsideTheSchemeFails) {
    EXPECT_EQ(-1, ctrl->restore((int)kForeignKey));
    EXPECT_TRUE(setCommands().empty());
}

TEST_F(SingleKeyTest, RestoreAeModePutsBothModesBack) {
    const u32 kModes[] = {KEY_EXPOSE_MODE, KEY_AUTO_FOCUS_MODE};
    for (u32 nKey : kModes) {
        // Both modes are moved one off their stored values first, otherwise the check after
        // restoreAeMode would hold even if it did nothing.
        ASSERT_EQ(0, ctrl->setParameter((int)nKey, (int)valueOf(row(1), nKey) + 1, false)) << nKey;
    }
    EXPECT_TRUE(ctrl->restoreAeMode());
    for (u32 nKey : kModes) EXPECT_EQ(valueOf(row(1), nKey), isp_sim::value(nKey)) << nKey;
}

TEST_F(SingleKeyTest, FlushChecksTheWindowBeforeWriting) {
    // A start above 2400 gives 505, an end above 2400 gives 506, and a start not below the end
    // gives 507. The bounds come first: 2401-2400 is also reversed, yet gives 505. A start of 2400
    // passes its bound and fails only against the end, while 2399-2400 is the narrowest window
    // accepted at the top.
    const struct {
        u32 start, end;
        int expected;
    } kCases[] = {
        {2401, 2400, 505}, {800, 2500, 506}, {800, 800, 507}, {2200, 600, 507},
        {2400, 2400, 507}, {0, 2400, 0},     {875, 900, 0},   {2399, 2400, 0},
    };
    for (const auto& c : kCases) {
        setWindow(1, 1, c.start, c.end);
        // Taken anew for each case, since an accepted flush changes the file that the next refused
        // one must leave as it is.
        std::vector<KeyVal> vecBefore = schemeFile(1);
        EXPECT_EQ(c.expected, ctrl->flush()) << c.start << "-" << c.end;
        EXPECT_EQ(0 == c.expected ? row(1) : vecBefore, schemeFile(1)) << c.start << "-" << c.end;
    }
}

TEST_F(SingleKeyTest, FlushInTheFactorySchemeWritesNothing) {
    // With four schemes the files belong to 0 to 3, and index 4 selects the factory row, which has
    // no file.
    ASSERT_TRUE(ctrl->setParamScheme(4));
    std::vector<std::vector<KeyVal>> vecFiles;
    for (int i = 0; i < 4; ++i) vecFiles.push_back(schemeFile(i));
    EXPECT_EQ(0, ctrl->flush());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vecFiles[i], schemeFile(i)) << i;
    EXPECT_FALSE(root->exists(schemePath(4)));
}
