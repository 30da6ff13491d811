// Whatever stands at a name the flash writers use, a link planted to
// overwrite a file elsewhere included: nothing outside is touched, the saved
// schemes survive the boots that follow, the thing is reported, and each
// operation's result says what is on flash.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "ScenarioTest.h"

namespace fs = std::filesystem;

namespace {

const char kFolder[] = "/mnt/mtd/code/config_file/";
const char kOutsideText[] = "bytes of a file outside the device root";

enum class Planted { LinkOutside, LinkDangling, Folder, FullFolder, Fifo, OtherContent };
enum class Op { Flush, Boot, Reset };

// One row is one name, one thing standing there and one operation run against it. The expected
// results depend on each other: stays decides whether the second boot reports again, and
// opSucceeds decides which content the scheme files must have.
struct HostileCase {
    const char* name;
    const char* fileName;  // in the scheme files' folder
    Planted planted;
    Op op;
    bool opSucceeds;
    const char* report;  // a part of the error log after the next boot; "" for none
    bool stays;          // the planted thing is still there after two boots
};

void PrintTo(const HostileCase& p_stCase, std::ostream* p_pOut) { *p_pOut << p_stCase.name; }

const char kLeftover[] = "a temporary file of a write that was cut short, removed";

const HostileCase kCases[] = {
    {"scheme_tmp_link_outside", "sensor1.cfg.tmp", Planted::LinkOutside, Op::Flush, true, kLeftover,
     false},
    {"scheme_tmp_link_dangling", "sensor1.cfg.tmp", Planted::LinkDangling, Op::Flush, true,
     kLeftover, false},
    {"scheme_tmp_folder", "sensor1.cfg.tmp", Planted::Folder, Op::Flush, true, kLeftover, false},
    {"version_tmp_link_outside", "snsversion.cfg.tmp", Planted::LinkOutside, Op::Boot, true,
     kLeftover, false},
    {"version_tmp_link_dangling", "snsversion.cfg.tmp", Planted::LinkDangling, Op::Boot, true,
     kLeftover, false},
    {"version_tmp_folder", "snsversion.cfg.tmp", Planted::Folder, Op::Boot, true, kLeftover, false},
    {"mark_tmp_link_outside", "factory_reset.mark.tmp", Planted::LinkOutside, Op::Reset, true,
     kLeftover, false},
    {"mark_tmp_link_dangling", "factory_reset.mark.tmp", Planted::LinkDangling, Op::Reset, true,
     kLeftover, false},
    {"mark_tmp_folder", "factory_reset.mark.tmp", Planted::Folder, Op::Reset, true, kLeftover,
     false},
    {"mark_link_outside", "factory_reset.mark", Planted::LinkOutside, Op::Boot, true,
     "is a symbolic link, not a reset mark: no reset is finished, and it is removed", false},
    {"mark_link_dangling", "factory_reset.mark", Planted::LinkDangling, Op::Boot, true,
     "is a symbolic link, not a reset mark: no reset is finished, and it is removed", false},
    {"mark_folder", "factory_reset.mark", Planted::Folder, Op::Boot, true,
     "is a folder, not a reset mark: no reset is finished, and it is removed", false},
    {"mark_full_folder", "factory_reset.mark", Planted::FullFolder, Op::Boot, true,
     "is a folder, not a reset mark: no reset is finished, and it is left in place", true},
    {"mark_fifo", "factory_reset.mark", Planted::Fifo, Op::Boot, true,
     "is a FIFO, not a reset mark: no reset is finished, and it is removed", false},
    {"mark_other_content", "factory_reset.mark", Planted::OtherContent, Op::Boot, true,
     "is a file of other content, not a reset mark: no reset is finished, and it is removed",
     false},
    // The reset writes its mark over a link, never through it.
    {"mark_link_outside_at_a_reset", "factory_reset.mark", Planted::LinkOutside, Op::Reset, true,
     "", false},
    {"mark_full_folder_at_a_reset", "factory_reset.mark", Planted::FullFolder, Op::Reset, false,
     "is a folder, not a reset mark: no reset is finished, and it is left in place", true},
};

class HostileNameTest : public ScenarioTest, public ::testing::WithParamInterface<HostileCase> {
  protected:
    // The outside folder is made apart from the device root, so a write that follows a planted
    // link shows up there. mkdtemp replaces the X characters in place, which is why the name is a
    // writable array. m_strOutsideDir must be set before outsideFile() is used, since the path is
    // built from it.
    void SetUp() override {
        ScenarioTest::SetUp();
        char szOutside[] = "/tmp/hostile-target-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(szOutside));
        m_strOutsideDir = szOutside;
        std::ofstream(outsideFile()) << kOutsideText;
    }
    void TearDown() override {
        ScenarioTest::TearDown();
        std::error_code ec;
        // The error_code overload reports through ec instead of throwing, so a failed clean-up
        // does not raise an exception out of TearDown.
        fs::remove_all(m_strOutsideDir, ec);
    }

    std::string outsideFile() const { return m_strOutsideDir + "/precious"; }
    // Must never be created by the tests: a writer that opens the planted link with permission to
    // create would make this file, and its absence at the end proves that none did.
    std::string danglingTarget() const { return m_strOutsideDir + "/not-there"; }

    // Expects the name to be free and its folder to exist, otherwise create_symlink throws and
    // mkfifo fails. The test therefore plants only after the first start.
    void plant(const std::string& p_strPath, Planted p_ePlanted) {
        switch (p_ePlanted) {
            case Planted::LinkOutside:
                fs::create_symlink(outsideFile(), p_strPath);
                break;
            case Planted::LinkDangling:
                fs::create_symlink(danglingTarget(), p_strPath);
                break;
            case Planted::FullFolder:
                fs::create_directory(p_strPath);
                // An entry inside makes rmdir refuse the folder. That separates this case from
                // Folder: the empty one is expected to be removed, this one to be left in place
                // and reported at each boot.
                std::ofstream(p_strPath + "/inside") << "x";
                break;
            case Planted::Folder:
                fs::create_directory(p_strPath);
                break;
            case Planted::Fifo:
                ASSERT_EQ(0, mkfifo(p_strPath.c_str(), 0644));
                break;
            case Planted::OtherContent:
                std::ofstream(p_strPath) << "resetting";
                break;
        }
    }

    // The operation; true when it reported success.
    bool run(Op p_eOp) {
        // The checks in here are EXPECT and not ASSERT, because an ASSERT can only return from a
        // void function.
        switch (p_eOp) {
            case Op::Flush: {
                EXPECT_TRUE(ctrl->setParamMode(0));
                EXPECT_TRUE(ctrl->setParamScheme(1));
                const u32 nKey = plainKeys().at(0);
                // Raising the key by one makes the row differ from the saved one, so the test can
                // tell a flush that reached flash from one that did not.
                EXPECT_EQ(0, ctrl->setParameter((int)nKey, (int)valueOf(row(1), nKey) + 1, true));
                return 0 == ctrl->flush();
            }
            case Op::Boot:
                // A running controller is shut down first, then a new start meets the planted
                // thing. There is no result to pass on, so true is returned and what the boot did
                // is judged from the files and the log.
                ctrl->uinit();
                start(4);
                return true;
            case Op::Reset:
                return ctrl->resetParameters();
        }
        return false;
    }

    // The schemes as flash holds them; rows() gives the same four as the running controller holds
    // them. Comparing both with one expected value shows that a boot neither rewrote the files nor
    // loaded something else.
    std::vector<std::vector<KeyVal>> files() const {
        std::vector<std::vector<KeyVal>> vec;
        for (int i = 0; i < 4; ++i) vec.push_back(schemeFile(i));
        return vec;
    }

    std::vector<std::vector<KeyVal>> rows() {
        std::vector<std::vector<KeyVal>> vec;
        for (int i = 0; i < 4; ++i) vec.push_back(row(i));
        return vec;
    }

    std::string m_strOutsideDir;
};

// Saves user schemes, starts, plants the thing, runs the operation, and takes what flash then
// holds as the reference. Two more boots must reproduce that reference exactly, and the outside
// file, the dangling target and the type of the scheme files are checked last, after every writer
// has had its chance.
TEST_P(HostileNameTest, NothingPlantedIsFollowedOrTakenForTheWritersOwn) {
    const HostileCase& c = GetParam();
    createUserFiles(4);
    const auto vecSaved = files();
    start(4);
    const std::string strPlanted = root->path(std::string(kFolder) + c.fileName);
    plant(strPlanted, c.planted);
    // Drops what the first start logged, so that the reports found later come from the operation
    // or the boots after it.
    root->remove("/mnt/mtd/log/SensorError.log");

    const bool bDone = run(c.op);
    EXPECT_EQ(c.opSucceeds, bDone) << errorLog();
    // The result is what flash holds.
    const auto vecAfterOp = files();
    // A successful flush must leave the row now in memory, changed key included; a failed one must
    // leave the file as it was saved. Only scheme 1 is compared, the one the operation changed.
    if (Op::Flush == c.op) {
        EXPECT_EQ(bDone ? row(1) : vecSaved[1], vecAfterOp[1]);
    } else if (Op::Reset == c.op) {
        // Success and changed files must go together. In the row with the full folder at the
        // mark's name the reset fails, so all four files must still equal the saved ones. This
        // needs user files that differ from what a reset writes.
        EXPECT_EQ(bDone, vecAfterOp != vecSaved);
    } else {
        EXPECT_EQ(vecSaved, vecAfterOp) << "no reset was made";
    }
    // After the operation the mark's name must be free, whether something was planted there or a
    // reset used it. The exception is the full folder. The table plants that only at the mark's
    // name; a row planting one elsewhere with stays set would break this check.
    EXPECT_EQ(c.stays && Planted::FullFolder == c.planted,
              root->exists(std::string(kFolder) + "factory_reset.mark"));

    // The operation or the next boot reports it; later boots only what stays.
    for (int nBoot = 1; nBoot <= 2; ++nBoot) {
        SCOPED_TRACE("boot " + std::to_string(nBoot));
        ctrl->uinit();
        start(4);
        EXPECT_EQ(vecAfterOp, files());
        EXPECT_EQ(vecAfterOp, rows());
        // The report text is shared by several rows, so the planted file's name must be in the log
        // as well.
        const bool bReported = *c.report && std::string::npos != errorLog().find(c.report) &&
                               std::string::npos != errorLog().find(c.fileName);
        // The log is not cleared between the operation and boot 1, so a report made by either
        // counts for boot 1. For example, mark_folder is reported by boot 1 and must be silent at
        // boot 2, because it has been removed, while mark_full_folder must be reported at both.
        EXPECT_EQ(*c.report && (1 == nBoot || c.stays), bReported) << errorLog();
        root->remove("/mnt/mtd/log/SensorError.log");
    }
    std::error_code ec;
    // symlink_status looks at the link itself. A check that follows links would call a dangling
    // link absent even while it still stands there.
    EXPECT_EQ(c.stays, fs::exists(fs::symlink_status(strPlanted, ec)));
    std::ifstream in(outsideFile(), std::ios::binary);
    // The parentheses around the first argument are needed: without them the line would declare a
    // function instead of a string.
    const std::string strOutside((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    EXPECT_EQ(kOutsideText, strOutside) << "the link's target was written";
    EXPECT_FALSE(fs::exists(danglingTarget())) << "the dangling link's target was made";
    for (int i = 0; i < 4; ++i) {
        struct stat st;
        // lstat does not follow links, so a scheme file that had become a link to a regular file
        // would fail here; stat would let it pass.
        ASSERT_EQ(0, lstat(root->path(schemePath(i)).c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "scheme " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

class LeftoverTest : public ScenarioTest {
  protected:
    // Plants every name, starts, and expects exactly the first ones removed,
    // each with its report on the console, and the others kept as they were.
    void expectStartRemoves(std::initializer_list<const char*> p_lRemoved,
                            std::initializer_list<const char*> p_lKept) {
        createFiles(4);
        for (const char* szName : p_lRemoved) root->write(std::string(kFolder) + szName, "left");
        for (const char* szName : p_lKept) root->write(std::string(kFolder) + szName, "mine");
        root->remove("/mnt/mtd/log/SensorError.log");
        testing::internal::CaptureStdout();
        start(4);
        const std::string strConsole = testing::internal::GetCapturedStdout();
        for (const char* szName : p_lRemoved) {
            EXPECT_FALSE(root->exists(std::string(kFolder) + szName)) << szName;
            EXPECT_NE(std::string::npos, strConsole.find(std::string(szName) + ": " + kLeftover))
                << szName << "\n"
                << strConsole;
        }
        // The log keeps one of them and the count of the rest, as for any repeated report.
        EXPECT_NE(std::string::npos, errorLog().find(kLeftover)) << errorLog();
        if (p_lRemoved.size() > 1) {
            EXPECT_NE(
                std::string::npos,
                errorLog().find("repeated " + std::to_string(p_lRemoved.size() - 1) + " times"))
                << errorLog();
        }
        for (const char* szName : p_lKept)
            EXPECT_EQ("mine", root->read(std::string(kFolder) + szName)) << szName;
    }
};

// A start removes the temporary files of the writers' own names and nothing else.
TEST_F(LeftoverTest, StartRemovesOnlyTheWritersTemporaryFiles) {
    // A removable name is sensor with digits and .cfg, snsversion.cfg or factory_reset.mark, then
    // .tmp, then optionally a tail of digits, a dash and digits. Each kept name breaks one part:
    // sensor1x has a letter in its number, other.cfg is no writer's file, and .tmp.1- lacks the
    // count.
    expectStartRemoves(
        {"sensor1.cfg.tmp", "sensor12.cfg.tmp.345-6", "snsversion.cfg.tmp.7-0",
         "factory_reset.mark.tmp.1-2"},
        {"sensor1.cfg.tmp.x", "sensor1.cfg.tmpfoo", "other.cfg.tmp", "notes.tmp.1-2",
         "sensor1.cfg.tmp.1-", "sensorx.cfg.tmp", "snsversion.cfg.bak", "sensor1x.cfg.tmp"});
}

// The tail ".<process>-<count>" is told from the end of the name: each of its
// parts must be there, in order, and nothing else may follow the mark.
TEST_F(LeftoverTest, StartReadsTheTemporaryTailWhole) {
    // The long process part is larger than a signed 64-bit integer can hold, yet its file must go,
    // so the digits cannot depend on fitting one. Read from the end, .tmp.1-2-3 gives 3, a dash
    // and 2, then another dash where the dot should be, so it is kept. Leading zeros, as in
    // sensor007, are accepted, but a sensor name without a number is not.
    expectStartRemoves(
        {"sensor007.cfg.tmp.0-0", "snsversion.cfg.tmp.12345678901234567890-1"},
        {"sensor1.cfg.tmp.-2", "sensor1.cfg.tmp1-2", "sensor1.cfg.tmp.1-2-3", "sensor1.cfg.tmp.1.2",
         "sensor1.cfg.tmp.12", "sensor1.cfg.tmp.tmp", "sensor1.cfg.tmp.1-2.x",
         "sensor1.cfg.tmp_1-2", "sensor1.cfg.tmp.1_2", ".tmp.1-2", "sensor.cfg.tmp"});
}

// Two hundred cut writes found at one start fold into one report and a count,
// so what the log held before is still there.
TEST_F(LeftoverTest, ManyLeftoversDoNotRotateTheLogsEvidenceAway) {
    createFiles(4);
    root->write("/mnt/mtd/log/SensorError.log", "[sensor assert] evidence from before\n");
    for (int i = 0; i < 200; ++i)
        root->write(std::string(kFolder) + "sensor1.cfg.tmp." + std::to_string(i) + "-0", "left");
    start(4);
    EXPECT_NE(std::string::npos, errorLog().find("evidence from before"));
    EXPECT_NE(std::string::npos, errorLog().find("repeated 199 times")) << errorLog();
}

}  // namespace
