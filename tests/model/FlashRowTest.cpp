// One reader of what flash holds for a scheme, with one rule for a file a cut
// write left short inside a record: its whole records count, as at a boot.
#include "FlashRow.h"
#include "ModelFixture.h"
#include "SavedValues.h"
#include "StyleModel.h"

namespace {

const char kScheme0[] = "/mnt/mtd/code/config_file/sensor0.cfg";

class FlashRowTest : public ModelTest {
  protected:
    // Scheme 0 flushed with brightness 40 (the factory's is 50).
    void flushBrightness() {
        ASSERT_EQ(0, ctrl->setParameters("(34,40)", true));
        ASSERT_EQ(0, ctrl->flush());
    }
    sensorctl::SavedValues saved() {
        sensorctl::StyleModel objStyle;
        std::string strWhy;
        EXPECT_TRUE(objStyle.load(ctrl->getUIStyleFile(), strWhy)) << strWhy;
        return sensorctl::readSavedValues(*ctrl, sensorctl::withValues(objStyle, *ctrl));
    }
};

TEST_F(FlashRowTest, ACutFileKeepsItsWholeRecordsForPresetsAndSavedValuesAlike) {
    flushBrightness();
    const std::string strFile = root->read(kScheme0);
    ASSERT_EQ(0u, strFile.size() % sizeof(KeyVal));
    root->write(kScheme0, strFile.substr(0, strFile.size() - 3));

    const auto optRow = sensorctl::flashRow(0);
    ASSERT_TRUE(optRow);
    EXPECT_EQ(strFile.size() / sizeof(KeyVal) - 1, optRow->size()) << "the cut record left out";
    const sensorctl::SavedValues stSaved = saved();
    EXPECT_EQ(0, stSaved.scheme);
    EXPECT_FALSE(stSaved.factory);
    EXPECT_EQ(40, stSaved.values.at(34)) << "as flushed, not the factory's 50";
}

// A scheme never flushed has no file, and a file without one whole record
// holds nothing: neither is a failed check on the console or in the error log.
TEST_F(FlashRowTest, AMissingOrRecordlessFileHoldsNothing) {
    flushBrightness();
    for (const char* szCase : {"missing", "recordless"}) {
        if (std::string(szCase) == "missing")
            root->remove(kScheme0);
        else
            root->write(kScheme0, std::string(sizeof(KeyVal) - 1, '\x01'));
        root->remove("/mnt/mtd/log/SensorError.log");
        ::testing::internal::CaptureStdout();
        const bool bRow = sensorctl::flashRow(0).has_value();
        const sensorctl::SavedValues stSaved = saved();
        const std::string strOut = ::testing::internal::GetCapturedStdout();

        EXPECT_FALSE(bRow) << szCase;
        EXPECT_EQ(50, stSaved.values.at(34)) << szCase;
        EXPECT_EQ(std::string::npos, strOut.find("Assertion failed")) << szCase << ": " << strOut;
        EXPECT_FALSE(root->exists("/mnt/mtd/log/SensorError.log")) << szCase;
    }
}

}  // namespace
