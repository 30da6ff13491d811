// What a power cut, a bad flash or another process may leave in a device
// file's place: init neither blocks on it nor takes it for data.
#include <sys/stat.h>

#include "Fifo.h"
#include "ScenarioTest.h"

namespace {

struct PlantedCase {
    const char* name;
    const char* fixedPath;
    bool reported;  // the error log names the file (the sign file is read before any report)
};

std::ostream& operator<<(std::ostream& os, const PlantedCase& c) { return os << c.name; }

class DeviceFileTest : public ScenarioTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(DeviceFileTest, FifoInAFilesPlaceIsUnreadableNotBlockedOn) {
    const PlantedCase& c = GetParam();
    createFiles(4);
    root->remove(c.fixedPath);
    const std::string strFifo = root->path(c.fixedPath);
    ASSERT_EQ(0, mkfifo(strFifo.c_str(), 0644)) << c;
    root->remove("/mnt/mtd/log/SensorError.log");

    bool bInited = false;
    EXPECT_TRUE(returnsWithin([&] { bInited = ctrl->init(module(4)); }, {strFifo}))
        << c << ": init blocked";
    EXPECT_TRUE(bInited) << c;
    EXPECT_EQ(c.reported, errorLog().find(strFifo) != std::string::npos) << c << "\n" << errorLog();
    EXPECT_EQ(factory().size(), row(1).size()) << c << ": every row keeps the layout";
}

INSTANTIATE_TEST_SUITE_P(
    Planted, DeviceFileTest,
    ::testing::Values(
        PlantedCase{"scheme file", "/mnt/mtd/code/config_file/sensor1.cfg", true},
        PlantedCase{"version file", "/mnt/mtd/code/config_file/snsversion.cfg", false},
        PlantedCase{"debug sign file", "/mnt/mtd/sign/Debug.sign", false},
        PlantedCase{"UI style", "/hd1/moduleConfig/sensorConfig/style/Style.xml", true},
        PlantedCase{"merged style", "/tmp/merge_style.xml", false}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) {
        std::string strName = info.param.name;
        for (char& ch : strName)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return strName;
    });

}  // namespace
