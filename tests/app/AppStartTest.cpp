// Starting the program: laying out a device root, refusing to run without
// one, and the options that answer without a camera.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AppTest.h"

namespace {

namespace fs = std::filesystem;

// Checks what a start leaves in the device root and which starts are refused. Most tests go
// through run, which passes the fixture's root; runApp is called directly where the absence of
// that option is the point. The tests compare exit status, messages and files on disk, and several
// start the program twice on one root, because what the second start keeps, refreshes or rejects
// depends on what the first one wrote. readText gives an empty string for a file it cannot open,
// so a search in a missing file fails as a mismatch.
std::string readText(const std::string& p_strPath) {
    std::ifstream in(p_strPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using AppStartTest = AppTest;

// One way to choose the device, with the traces that the choice must leave in the root and in the
// status output.
struct DeviceCase {
    std::vector<std::string> args;
    const char* deviceType;  // in machineinfo.ini
    const char* version;     // of the simulated sensor
    const char* style;       // the style file the module merged
};

class AppDeviceTest : public AppTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(AppDeviceTest, FirstStartLaysOutTheDevice) {
    const DeviceCase& c = GetParam();
    std::vector<std::string> vecArgs = c.args;
    // The device options come first and the command last; with no options the row tests the
    // default device.
    vecArgs.push_back("status");
    AppResult r = run(vecArgs);
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_NE(r.err.find("laid out " + root()), std::string::npos) << r;
    EXPECT_NE(readText(file("mnt/mtd/code/factory_setting/machineinfo.ini")).find(c.deviceType),
              std::string::npos);
    EXPECT_NE(r.out.find(c.version), std::string::npos) << r;
    EXPECT_TRUE(fs::exists(file(c.style)));
    // Four schemes, 0 to 3, have a settings file after the first start.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            fs::exists(file("mnt/mtd/code/config_file/sensor" + std::to_string(i) + ".cfg")))
            << "scheme " << i;
    EXPECT_TRUE(fs::exists(file("tmp/merge_style.xml"))) << "the merge stays inside the root";

    // No --device here, so the dome row also shows that an existing root is accepted without
    // repeating its type.
    AppResult again = run({"status"});
    EXPECT_EQ(again.status, 0) << again;
    EXPECT_EQ(again.err.find("laid out"), std::string::npos)
        << "a second start keeps the root: " << again;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, AppDeviceTest,
    ::testing::Values(
        DeviceCase{{}, "devicetype=1", "IPC-SIM", "hd1/moduleConfig/sensorConfig/style/Style.xml"},
        DeviceCase{{"--device", "dome"},
                   "devicetype=4",
                   "SD-SIM",
                   "hd1/moduleConfig/sensorConfig/style/Style_dome.xml"}));

TEST_F(AppStartTest, RefusesToStartWithoutADeviceRoot) {
    // Calls runApp because run would add --root, the very option that has to be absent.
    AppResult r = runApp({"status"});
    EXPECT_EQ(r.status, 2) << r;
    EXPECT_NE(r.err.find("no device root"), std::string::npos) << r;
    EXPECT_EQ(r.out, "");
    // The third argument supplies the root through the environment, still with no --root.
    AppResult env = runApp({"status"}, "", root());
    EXPECT_EQ(env.status, 0) << "SENSOR_ROOT names it as well: " << env;
}

TEST_F(AppStartTest, KeepsTheFlashAndRefreshesTheResources) {
    // The flush matters: the next command runs in a new process and can see the 70 only if it was
    // stored.
    ASSERT_EQ(commands({"set brightness=70", "flush"}).status, 0);
    const std::string strStyle = file("hd1/moduleConfig/sensorConfig/style/Style.xml");
    const std::string strSample = readText(strStyle);
    // Opening the stream cuts the file to nothing first, and the temporary closes at the end of
    // the statement, so the damaged style is on disk before the next start.
    std::ofstream(strStyle) << "<style/>";
    AppResult r = commands({"get brightness"});
    EXPECT_EQ(r.out, "brightness=70\n") << r;
    EXPECT_NE(r.err.find("refreshed 1 resource file"), std::string::npos) << r;
    // The resource is back to its sample text while the 70 survived: a normal start treats the two
    // kinds of file differently.
    EXPECT_EQ(readText(strStyle), strSample);

    AppResult fresh = run({"--fresh", "get", "brightness"});
    EXPECT_EQ(fresh.out, "brightness=50\n") << "--fresh lays the flash out again: " << fresh;
}

TEST_F(AppStartTest, RootsItDidNotLayOutAreLeftAlone) {
    // The folder exists before the program sees it and holds a foreign file, so it is neither
    // missing nor one of the program's own roots.
    fs::create_directories(root());
    std::ofstream(file("notes.txt")) << "mine";
    for (const std::vector<std::string>& vecArgs :
         {std::vector<std::string>{"--fresh", "status"}, {"--device", "dome", "status"}}) {
        AppResult r = run(vecArgs);
        EXPECT_EQ(r.status, 1) << r;
        EXPECT_NE(r.err.find("not laid out by sensorctl"), std::string::npos) << r;
    }
    // Refusing is not enough; --fresh must not have deleted the file on its way to the error.
    EXPECT_EQ(readText(file("notes.txt")), "mine");
}

TEST_F(AppStartTest, ADomeRootIsNotTakenForACamera) {
    ASSERT_EQ(run({"--device", "dome", "status"}).status, 0);
    // The explicit type contradicts the dome laid out above, and the start fails with 1 rather
    // than converting the root.
    AppResult r = run({"--device", "camera", "status"});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.err.find("holds a dome"), std::string::npos) << r;
}

TEST_F(AppStartTest, HelpAndVersionNeedNoCamera) {
    AppResult r = runApp({"--help"});
    EXPECT_EQ(r.status, 0) << r;
    for (const char* szPart :
         {"--root", "--device", "--detail", "--clock", "-c,", "-f,", "-i,", "--json", "isp-log",
          "schemes", "Exit status", "a malformed command line"})
        EXPECT_NE(r.out.find(szPart), std::string::npos) << szPart;
    AppResult v = runApp({"--version"});
    EXPECT_EQ(v.status, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(v.out.rfind("sensorctl ", 0), 0u) << v;
}

}  // namespace

namespace {

TEST_F(AppStartTest, AnotherSensorIsOneFileAway) {
    const std::string strSensor = base() + "/wdr.xml";
    // The file allows the values 0 and 2 for this parameter. So true_wdr, which is 2, is accepted
    // below, and digital_wdr is refused with the two remaining choices named.
    std::ofstream(strSensor) << "<sensor version=\"TRY-2\"><dynamic cmd=\"2368\" default=\"2\" "
                                "valid=\"0,2\"/></sensor>";
    AppResult r = run({"--sensor", strSensor, "-c", "status", "-c", "set wdr_mode=true_wdr", "-c",
                       "set wdr_mode=digital_wdr"});
    // The last command fails, which sets the status to 1, yet the output of the two before it is
    // still there.
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.out.find("sensor: TRY-2 from " + strSensor), std::string::npos) << r;
    EXPECT_NE(r.out.find("wdr_mode=2 (true_wdr)"), std::string::npos) << r;
    EXPECT_NE(r.err.find("not one of the choices 0 off, 2 true_wdr"), std::string::npos) << r;

    // Replaces the whole file with one whose number cannot be read; the error must name the file,
    // the element and the attribute.
    std::ofstream(strSensor) << "<sensor><lens zoom_min=\"x\"/></sensor>";
    AppResult bad = run({"--sensor", strSensor, "status"});
    EXPECT_EQ(bad.status, 1) << bad;
    EXPECT_NE(bad.err.find(strSensor + ": <lens> zoom_min=\"x\" is not a decimal number"),
              std::string::npos)
        << bad;
}

}  // namespace
