// flush tells the host whether the scheme reached flash.
#include <filesystem>
#include <functional>
#include <memory>

#include "FolderMount.h"
#include "ScenarioTest.h"

namespace fs = std::filesystem;

namespace {

const char kFolder[] = "/mnt/mtd/code/config_file";
// A namespace-scope string, so the fault lambdas in the table below can use it without capturing
// anything.
const std::string kScheme1 = std::string(kFolder) + "/sensor1.cfg";

struct FlushFault {
    const char* name;
    // Makes the fault; may give a mount that must live until the flush is done.
    std::function<std::unique_ptr<FolderMount>(const DeviceRoot&)> make;
    // The saved file is still there afterwards, for the next start to load.
    bool savedFileStays;
};

void PrintTo(const FlushFault& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

class FlushFaultTest : public ScenarioTest, public ::testing::WithParamInterface<FlushFault> {};

// Two changes are made so that flash and memory differ when the fault strikes. The first, factory
// + 1, is flushed and must reach flash; the second, factory + 2, is still only in memory. With a
// factory value of 50, flash holds 51, the failing flush tries to write 52, and the next start
// must show 51.
TEST_P(FlushFaultTest, FailedWriteIsNotReportedAsSaved) {
    const FlushFault& c = GetParam();
    start(4);
    ASSERT_TRUE(ctrl->setParamMode(0));
    ASSERT_TRUE(ctrl->setParamScheme(1));
    const u32 nKey = plainKeys().at(0);
    const u32 nFactory = valueOf(row(1), nKey);
    ASSERT_EQ(0, ctrl->setParameter((int)nKey, (int)nFactory + 1, true));
    ASSERT_EQ(0, ctrl->flush());
    ASSERT_EQ(0, ctrl->setParameter((int)nKey, (int)nFactory + 2, true));
    // Emptied here so that the search for fun:keyValToFile below can only match a line logged by
    // the flush under the fault.
    root->remove("/mnt/mtd/log/SensorError.log");

    {
        // The pointer is null for faults that need no mount, so it is tested before mounted() is
        // called. A mount ends with this block, before the log is read and the camera is started
        // again.
        std::unique_ptr<FolderMount> pMount = c.make(*root);
        if (pMount && !pMount->mounted()) GTEST_SKIP() << "no right to mount a tmpfs";
        EXPECT_NE(0, ctrl->flush());
    }
    // The log lies in /mnt/mtd/log, outside the folder the faults spoil, so the failure can still
    // be recorded there.
    EXPECT_NE(std::string::npos, errorLog().find("fun:keyValToFile")) << errorLog();
    if (!c.savedFileStays) return;

    ctrl->uinit();
    start(4);
    EXPECT_EQ(nFactory + 1, valueOf(row(1), nKey)) << "the last scheme saved whole";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FlushFaultTest,
    ::testing::Values(FlushFault{"folder_in_place_of_the_file",
                                 [](const DeviceRoot& d) {
                                     // The file has to go first: create_directory fails on a name
                                     // that a regular file holds. This deletes the saved scheme,
                                     // hence savedFileStays is false.
                                     d.remove(kScheme1);
                                     fs::create_directory(d.path(kScheme1));
                                     return nullptr;
                                 },
                                 false},
                      FlushFault{"read_only_folder",
                                 [](const DeviceRoot& d) {
                                     // The fault is the mount alone and the saved sensor1.cfg is
                                     // not deleted, so the restart has factory + 1 to load.
                                     return std::make_unique<FolderMount>(d.path(kFolder),
                                                                          FolderMount::ReadOnly);
                                 },
                                 true},
                      FlushFault{"full_folder",
                                 [](const DeviceRoot& d) {
                                     return std::make_unique<FolderMount>(d.path(kFolder),
                                                                          FolderMount::Full);
                                 },
                                 true},
                      FlushFault{"missing_folder",
                                 [](const DeviceRoot& d) {
                                     // Takes the saved schemes away with the folder, so the test
                                     // ends after the log check and does not restart.
                                     fs::remove_all(d.path(kFolder));
                                     return nullptr;
                                 },
                                 false}),
    [](const ::testing::TestParamInfo<FlushFault>& info) { return std::string(info.param.name); });

}  // namespace
