// init and uinit on the sample camera: the scheme files, the version file and
// what a restart keeps.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "GThread.h"
#include "ScenarioTest.h"

namespace fs = std::filesystem;

namespace {

// The version the module writes to kVersionFile on a start. The mismatch cases below use its
// neighbours 7 and 9.
const u32 kVersion = 8;
const char kVersionFile[] = "/mnt/mtd/code/config_file/snsversion.cfg";

}  // namespace

// With no scheme file and no version file, a start has only the factory set to build from. The
// absent version shows up as local(0) in the report.
TEST_F(ScenarioTest, FirstStartCreatesEverySchemeFileFromTheFactorySet) {
    for (int i = 0; i < 4; ++i) root->remove(schemePath(i));
    root->remove(kVersionFile);
    root->setDebugSign("4\n");
    start(4);

    std::vector<KeyVal> vecFactory = factory();
    ASSERT_EQ(KEY_SCHEME_ENABLE, vecFactory.at(0).key);
    EXPECT_EQ(0u, vecFactory[0].value) << "the factory row is left disabled";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("scheme " + std::to_string(i));
        std::vector<KeyVal> vecFile = schemeFile(i);
        EXPECT_EQ(keysOf(vecFactory), keysOf(vecFile));
        // The files share the factory keys but not the enable value: scheme 0 is created enabled
        // and the others disabled, though the factory row itself holds 0.
        EXPECT_EQ(0 == i ? 1u : 0u, valueOf(vecFile, KEY_SCHEME_ENABLE));
        EXPECT_EQ(vecFile, row(i)) << "the row is what its file holds";
    }
    EXPECT_FALSE(root->exists(schemePath(4)));
    EXPECT_EQ(kVersion, storedVersion());
    EXPECT_NE(std::string::npos, errorLog().find("check the sensor version,   local(0) --> "
                                                 "libsensordll.so(8), source the cmd: rm -rf "
                                                 "/mnt/mtd/code/config*/sensor*"))
        << errorLog();
    EXPECT_EQ(1, ctrl->getSensorStatus());
}

TEST_F(ScenarioTest, StartWithFilesPresentWritesOnlyTheVersionFile) {
    createFiles(4);
    std::vector<KeyVal> vecSaved = schemeFile(2);
    // A value that differs from the one created tells a loaded scheme from a rebuilt one: row 2
    // must show the added 9 after the start.
    vecSaved.back().value += 9;
    writeSchemeFile(2, vecSaved);
    // Reports left from creating the files would otherwise be found by the search at the end.
    root->remove("/mnt/mtd/log/SensorError.log");
    root->setDebugSign("4\n");
    // Age every file, so that any write shows in its time stamp.
    const fs::file_time_type tOld = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const auto& objEntry : fs::directory_iterator(root->path("/mnt/mtd/code/config_file")))
        fs::last_write_time(objEntry.path(), tOld);

    start(4);

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("scheme " + std::to_string(i));
        // The time stamp catches even a rewrite with the same bytes, which comparing contents
        // would miss.
        EXPECT_EQ(tOld, fs::last_write_time(root->path(schemePath(i))));
        EXPECT_EQ(schemeFile(i), row(i));
    }
    EXPECT_EQ(vecSaved, row(2));
    // The version file is written on every start, even when it already holds the right number.
    EXPECT_NE(tOld, fs::last_write_time(root->path(kVersionFile)));
    EXPECT_EQ(std::string::npos, errorLog().find("check the sensor version")) << errorLog();
}

// One state of the version file. prepare puts it on the device root before the start, and name
// becomes the suffix of the test name, so it must be unique in its suite and made of letters,
// digits or underscores.
struct VersionCase {
    const char* name;
    std::function<void(const DeviceRoot&)> prepare;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VersionCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const VersionCase& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

class VersionMismatchTest : public ScenarioTest,
                            public ::testing::WithParamInterface<VersionCase> {};

// Whatever the version file says wrong, the old files go the way the shell's
// "rm -rf /mnt/mtd/code/config*/sensor*" would take them, and only those.
TEST_P(VersionMismatchTest, RemovesTheSchemeFilesAndRebuildsThem) {
    createFiles(4);
    std::vector<KeyVal> vecStale = schemeFile(1);
    // Scheme 1 is moved off the factory value, so the comparison below fails if the old file
    // survives the start.
    vecStale.back().value += 5;
    writeSchemeFile(1, vecStale);
    const char* szGone[] = {"/mnt/mtd/code/config_old/sensor9.cfg",
                            "/mnt/mtd/code/config_old/sensor_dir/inner.cfg",
                            "/mnt/mtd/code/config_file/sensor_extra"};
    // Each path misses the pattern in one way: the name does not begin with sensor, the folder
    // does not begin with config, the entry lies beside the folders rather than in one, or the
    // capital S differs.
    const char* szKept[] = {"/mnt/mtd/code/config_file/keep.cfg", "/mnt/mtd/code/other/sensor1.cfg",
                            "/mnt/mtd/code/config_note", "/mnt/mtd/code/config_old/Sensor2.cfg"};
    for (const char* szPath : szGone) root->write(szPath, "x");
    for (const char* szPath : szKept) root->write(szPath, "x");
    // Runs after createFiles, so the version it writes is the one the start finds.
    GetParam().prepare(*root);

    start(4);

    std::vector<KeyVal> vecFactory = factory();
    for (int i = 0; i < 4; ++i) {
        // Entry 0 is the enable key, the only one in which a rebuilt file may differ from the
        // factory set: 1 for scheme 0 and 0 for the rest.
        vecFactory[0].value = 0 == i ? 1 : 0;
        EXPECT_EQ(vecFactory, schemeFile(i)) << GetParam().name << ", scheme " << i;
    }
    for (const char* szPath : szGone) EXPECT_FALSE(root->exists(szPath)) << szPath;
    for (const char* szPath : szKept) EXPECT_TRUE(root->exists(szPath)) << szPath;
    EXPECT_FALSE(root->exists("/mnt/mtd/code/config_old/sensor_dir"));
    EXPECT_EQ(kVersion, storedVersion()) << GetParam().name;
}

// One version below 8 and one above it: any difference drops the files, not just an older number.
INSTANTIATE_TEST_SUITE_P(
    VersionFile, VersionMismatchTest,
    ::testing::Values(VersionCase{"older",
                                  [](const DeviceRoot& d) {
                                      const u32 nOld = 7;
                                      // The file holds the number as four raw bytes in the
                                      // machine's order. The length is given because the bytes
                                      // contain zeros, at which a plain C string would end.
                                      d.write(kVersionFile, std::string((const char*)&nOld, 4));
                                  }},
                      VersionCase{"newer",
                                  [](const DeviceRoot& d) {
                                      const u32 nNew = 9;
                                      d.write(kVersionFile, std::string((const char*)&nNew, 4));
                                  }}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// A fixture type of its own, because the mismatch cases expect the opposite outcome and each suite
// is instantiated with its own list of cases.
class VersionUnreadableTest : public ScenarioTest,
                              public ::testing::WithParamInterface<VersionCase> {};

// A version file that holds no version says nothing about the layout: the
// schemes that load are kept, the damage is reported at the default level
// and the version is written again.
TEST_P(VersionUnreadableTest, KeepsTheSavedSchemesAndWritesTheVersion) {
    createFiles(4);
    std::vector<KeyVal> vecSaved = schemeFile(1);
    vecSaved.back().value += 5;
    writeSchemeFile(1, vecSaved);
    // The raw bytes are kept as well as the records: the file must come through unchanged, and the
    // row must be loaded from it.
    const std::string strSaved = root->read(schemePath(1));
    GetParam().prepare(*root);
    root->remove("/mnt/mtd/log/SensorError.log");

    start(4);

    EXPECT_EQ(strSaved, root->read(schemePath(1))) << GetParam().name;
    EXPECT_EQ(vecSaved, row(1)) << GetParam().name;
    EXPECT_NE(std::string::npos, errorLog().find("[sensor assert] file:ISensorController.cpp"))
        << errorLog();
    EXPECT_NE(std::string::npos, errorLog().find("snsversion.cfg does not hold a version"))
        << errorLog();
    EXPECT_EQ(kVersion, storedVersion()) << GetParam().name;
}

// The truncated case gives its length, as its bytes contain zeros; it is three bytes where a
// version takes four. The random case has all four bytes and must still not pass for a version,
// unlike 7 and 9 above, so the size alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    VersionFile, VersionUnreadableTest,
    ::testing::Values(
        VersionCase{"truncated",
                    [](const DeviceRoot& d) { d.write(kVersionFile, std::string("\x08\0\0", 3)); }},
        VersionCase{"empty", [](const DeviceRoot& d) { d.write(kVersionFile, ""); }},
        VersionCase{"random",
                    [](const DeviceRoot& d) { d.write(kVersionFile, "\x9c\x3e\xd1\x7a"); }},
        VersionCase{"folder",
                    [](const DeviceRoot& d) {
                        // The file has to go first, since a folder cannot be created under a name
                        // that is taken. The start must then get a version file into place where
                        // the folder stands.
                        d.remove(kVersionFile);
                        fs::create_directory(d.path(kVersionFile));
                    }},
        VersionCase{"missing", [](const DeviceRoot& d) { d.remove(kVersionFile); }}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

namespace {

// The header line in front of the first report with this message.
std::string headerOf(const std::string& p_strOut, const std::string& p_strMessage) {
    // Finds the message first and then searches backwards for the nearest "[sensor ", so reports
    // in between do not matter. The result runs from there up to the message, line break included.
    // The two fallback texts match no expected prefix, so a missing report fails the test with a
    // readable reason.
    size_t nAt = p_strOut.find(p_strMessage);
    if (std::string::npos == nAt) return "no such report";
    size_t nHeader = p_strOut.rfind("[sensor ", nAt);
    return std::string::npos == nHeader ? "no header" : p_strOut.substr(nHeader, nAt - nHeader);
}

}  // namespace

TEST_F(ScenarioTest, StartReportsNameTheFunctionThatMakesThem) {
    // The function each report must name, with the start of its message. The -1 in the last one is
    // the scheme in force before the first switch.
    const struct {
        const char* func;
        const char* message;
    } kReports[] = {
        {"init", "m_nKeyValNum("},
        {"init", "ISensorController::initSensor  success\n"},
        {"sensorThread", "SCHEME: auto switch_to("},
        {"switch_to", "switch_to(): -1 -> "},
    };
    root->setDebugSign("6\n");
    // Capturing begins before the start, and the text is taken as soon as start returns, so the
    // reports of sensorThread and switch_to must be out by then.
    testing::internal::CaptureStdout();
    start(4);
    std::string strOut = testing::internal::GetCapturedStdout();
    for (const auto& c : kReports) {
        std::string strHeader = headerOf(strOut, c.message);
        // The prefix stops at "line:", so the number after it is not compared and moving code does
        // not break the test.
        std::string strPrefix =
            std::string("[sensor dbg] file:ISensorController.cpp fun:") + c.func + " line:";
        EXPECT_EQ(strPrefix, strHeader.substr(0, strPrefix.size())) << c.message;
        // The header stands on a line of its own and the message begins on the next.
        EXPECT_EQ('\n', strHeader.back()) << c.message;
    }
}

TEST_F(ScenarioTest, NoSchemesKeepsOnlyTheFactoryRow) {
    // Cleared before the start here, because the commands the start itself sends are what is
    // checked.
    isp_sim::clearCalls();
    start(0);

    EXPECT_EQ(0u, g_stSysConf.nSchemeSum);
    EXPECT_FALSE(root->exists(schemePath(0)));
    EXPECT_EQ(kVersion, storedVersion());
    int nScheme = -1;
    ASSERT_TRUE(ctrl->getParamScheme(nScheme));
    EXPECT_EQ(0, nScheme) << "scheme 0 is the factory row";
    std::vector<u32> vecSet = setCommands();
    // Even without schemes the start must send the plain keys to the ISP, here from the factory
    // row.
    for (u32 nKey : plainKeys())
        EXPECT_NE(vecSet.end(), std::find(vecSet.begin(), vecSet.end(), nKey)) << nKey;
    EXPECT_EQ(0, ctrl->flush());
    EXPECT_FALSE(root->exists(schemePath(0)));
}

TEST_F(ScenarioTest, UinitReleasesAndInitRestartsTheSameThread) {
    // Built by hand rather than with start(), so that the thread pointer can be read before init
    // runs.
    ctrl = std::make_unique<ISensorController>();
    GThread* pThread = peer().thread();
    ASSERT_TRUE(ctrl->init(module(4)));
    EXPECT_TRUE(pThread->isRunning());

    ctrl->uinit();
    // uinit stops the thread but keeps its object, which the second init below must run again.
    EXPECT_FALSE(pThread->isRunning());
    EXPECT_EQ(1, ctrl->getSensorStatus());
    EXPECT_EQ(nullptr, peer().rows());
    EXPECT_EQ(nullptr, peer().work());
    EXPECT_EQ(nullptr, peer().factory());
    EXPECT_EQ(nullptr, peer().keyCmdMap());
    // The global pointer has to be cleared along with the member, or it would go on pointing at
    // the released map.
    EXPECT_EQ(nullptr, g_pKeyCmdMap);
    EXPECT_EQ(0u, peer().keyValSum());
    // Back to the state without schemes: -1 for no scheme, and parameter mode 1.
    EXPECT_EQ(-1, peer().curScheme());
    EXPECT_EQ(-1, peer().lastScheme());
    EXPECT_EQ(1, peer().paramMode());
    ctrl->uinit();  // a second release finds nothing left to free

    ASSERT_TRUE(ctrl->init(module(4)));
    EXPECT_EQ(pThread, peer().thread());
    EXPECT_TRUE(pThread->isRunning());
    EXPECT_EQ(85u, g_nKeyCmdNum);
    EXPECT_EQ(g_pKeyCmdMap, peer().keyCmdMap());
}

// The second init asks for two schemes, so a count still at 4 and an unchanged row pointer show
// that it was refused before it touched the running setup.
TEST_F(ScenarioTest, InitOfARunningControllerIsRefused) {
    start(4);
    KeyVal** ppRows = peer().rows();

    EXPECT_FALSE(ctrl->init(module(2)));
    EXPECT_EQ(ppRows, peer().rows());
    EXPECT_EQ(4u, g_stSysConf.nSchemeSum);
}

// Any scheme count is taken as given, as long as its rows can be sized.
TEST_F(ScenarioTest, LargeSchemeCountsGiveThatManySchemes) {
    // The smaller count goes first: the files of a run stay on the root, and after 200 schemes the
    // file with index 65, which must be absent in the run with 65, would be there.
    for (int nSchemes : {65, 200}) {
        SCOPED_TRACE(std::to_string(nSchemes) + " schemes");
        start(nSchemes);
        EXPECT_EQ((u32)nSchemes, g_stSysConf.nSchemeSum);
        EXPECT_TRUE(root->exists(schemePath(nSchemes - 1)));
        EXPECT_FALSE(root->exists(schemePath(nSchemes)));
        ASSERT_TRUE(ctrl->setParamMode(0));
        // The last scheme has index nSchemes - 1; nSchemes itself would be the factory row.
        ASSERT_TRUE(ctrl->setParamScheme(nSchemes - 1));
        int nScheme = -1;
        ASSERT_TRUE(ctrl->getParamScheme(nScheme));
        EXPECT_EQ(nSchemes - 1, nScheme);
        ctrl->uinit();
    }
}

// The detail field holds nine digits (429496729): rows beyond any memory.
TEST_F(ScenarioTest, SchemeCountWhoseRowsCannotBeHadIsRefused) {
    ctrl = std::make_unique<ISensorController>();
    ModuleConfigure objConf = module(4);
    // The value has ten digits and the field takes nine, so 4294967295 is read as 429496729.
    objConf.setDetail("(max_scheme=4294967295)(lens=1)(ir=1)(wdr=2)");
    // init still succeeds: the scheme count drops to 0 and the controller runs on the factory row
    // alone, as when no schemes are asked for.
    ASSERT_TRUE(ctrl->init(objConf));
    ASSERT_TRUE(peer().thread()->stop());

    EXPECT_EQ(0u, g_stSysConf.nSchemeSum);
    EXPECT_EQ(1, ctrl->getSensorStatus());
    EXPECT_FALSE(factory().empty()) << "the factory row is in service";
    EXPECT_NE(std::string::npos, errorLog().find("rows can be allocated   ~~~Assertion failed"))
        << errorLog();
    EXPECT_FALSE(root->exists(schemePath(0)));
}
