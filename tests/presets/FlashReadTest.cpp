// The two readers of a scheme file on flash part on one that a cut write left
// short inside a record: the presets take nothing from it, while the saved
// values keep its whole records, as a boot does.
#include "CameraRows.h"
#include "PresetsFixture.h"
#include "SavedValues.h"
#include "StyleModel.h"

namespace {

using FlashReadTest = PresetsTest;

TEST_F(FlashReadTest, ACutFileIsUnreadableToPresetsWhileItsWholeRecordsStaySaved) {
    tuneSchemes();
    const std::string strPath = "/mnt/mtd/code/config_file/sensor0.cfg";
    const std::string strFile = root->read(strPath);
    ASSERT_EQ(0u, strFile.size() % sizeof(KeyVal));
    root->write(strPath, strFile.substr(0, strFile.size() - 3));

    EXPECT_FALSE(presets::SchemeHold::flashRow(0));
    sensorctl::StyleModel objStyle;
    std::string strWhy;
    ASSERT_TRUE(objStyle.load(ctrl->getUIStyleFile(), strWhy)) << strWhy;
    objStyle.readValues(*ctrl);
    const sensorctl::SavedValues stSaved = sensorctl::readSavedValues(*ctrl, objStyle);
    EXPECT_EQ(0, stSaved.scheme);
    EXPECT_FALSE(stSaved.factory);
    // Brightness as flushed for scheme 0, not the factory's 50.
    EXPECT_EQ(40, stSaved.values.at(34));
}

// A scheme never flushed has no file: both readers say so without a failed
// check on the console or in the error log.
TEST_F(FlashReadTest, AMissingFileIsNoFailure) {
    tuneSchemes();
    root->remove("/mnt/mtd/code/config_file/sensor0.cfg");
    root->remove("/mnt/mtd/log/SensorError.log");
    sensorctl::StyleModel objStyle;
    std::string strWhy;
    ASSERT_TRUE(objStyle.load(ctrl->getUIStyleFile(), strWhy)) << strWhy;
    objStyle.readValues(*ctrl);

    ::testing::internal::CaptureStdout();
    const bool bRow = presets::SchemeHold::flashRow(0).has_value();
    const sensorctl::SavedValues stSaved = sensorctl::readSavedValues(*ctrl, objStyle);
    const std::string strOut = ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(bRow);
    EXPECT_EQ(50, stSaved.values.at(34));
    EXPECT_EQ(std::string::npos, strOut.find("Assertion failed")) << strOut;
    EXPECT_FALSE(root->exists("/mnt/mtd/log/SensorError.log"));
}

}  // namespace
