// The journal counts only whole and as written; anything else in its place
// is reported and never acted on.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "PresetsFixture.h"

namespace {

using JournalTest = PresetsTest;

TEST_F(JournalTest, OnlyAWholeJournalOfOursCounts) {
    // The length 3 is spelled out because the bytes hold a NUL, at which a plain literal would end
    // after one byte. Scheme 2 is saved without bytes, the mark of an absent file, and has to come
    // back that way rather than as an empty file.
    const std::string strGood =
        presets::journalText({{0, std::string("\x01\x00\xff", 3)}, {2, {}}});
    std::vector<presets::SavedFile> vecFiles;
    ASSERT_TRUE(presets::parseJournal(strGood, vecFiles));
    ASSERT_EQ(2u, vecFiles.size());
    EXPECT_EQ(std::string("\x01\x00\xff", 3), *vecFiles[0].bytes);
    EXPECT_FALSE(vecFiles[1].bytes);
    const std::string strHead = "sensorctl import journal 1\n";
    // Apart from the empty text, each one breaks a single rule: no closing "end", a byte after it,
    // three hex digits for two bytes, two bytes where three are announced, a digit that is not
    // hex, a scheme number of 300 or -1, a word after "absent", another version in the head.
    for (const std::string& strBad :
         {std::string(), strHead, strHead + "scheme 0 absent\n", strGood + "x",
          strHead + "scheme 0 2 0a0\nend\n", strHead + "scheme 0 3 0a0b\nend\n",
          strHead + "scheme 0 2 0g0b\nend\n", strHead + "scheme 300 absent\nend\n",
          strHead + "scheme 0 absent more\nend\n", strHead + "scheme -1 absent\nend\n",
          std::string("sensorctl import journal 2\nend\n")}) {
        EXPECT_FALSE(presets::parseJournal(strBad, vecFiles)) << strBad;
    }
}

TEST_F(JournalTest, AJournalNotOursIsLeftAloneWithTheFiles) {
    tuneSchemes();
    stop();
    // Head and record are well formed, but the closing "end" is missing, so the text counts as cut
    // and its order to remove scheme 0's file must not be followed.
    root->write(presets::kJournalPath, "sensorctl import journal 1\nscheme 0 absent\n");
    const Files mapBefore = everything();
    std::string strNote;
    EXPECT_EQ(presets::Recovery::NotOurs, presets::recoverImport(strNote));
    EXPECT_NE(std::string::npos, strNote.find("left alone")) << strNote;
    EXPECT_TRUE(mapBefore == everything());
}

// The rollback writes through the module's writer, whose temporary names are
// its own: a folder at the old fixed name holds no start up.
TEST_F(JournalTest, AFolderAtASchemesTemporaryNameDoesNotStopTheRollback) {
    tuneSchemes();
    stop();
    const Files mapOld = flash();
    std::vector<presets::SavedFile> vecSaved;
    // Saved while both files are still whole, since a rollback can only put back what the journal
    // holds.
    ASSERT_TRUE(presets::saveSchemeFiles({0, 1}, vecSaved));
    sensorctl::Reason stWhy;
    ASSERT_TRUE(presets::writeJournal(vecSaved, stWhy)) << stWhy.text;
    // Stands for an import cut while it wrote scheme 1. Scheme 0 stays as it was, so the last
    // comparison covers a damaged file and an undamaged one.
    root->write("/mnt/mtd/code/config_file/sensor1.cfg", "cut short");
    std::filesystem::create_directories(root->path("/mnt/mtd/code/config_file/sensor1.cfg.tmp"));
    std::string strNote;
    EXPECT_EQ(presets::Recovery::RolledBack, presets::recoverImport(strNote)) << strNote;
    // The test's own folder goes first, so that the comparison sees only what the rollback left.
    std::filesystem::remove(root->path("/mnt/mtd/code/config_file/sensor1.cfg.tmp"));
    EXPECT_EQ(mapOld, flash());
}

enum class Planted { Folder, Fifo, Link, ForeignFile };

struct HostileName {
    const char* name;
    std::string path;  // under the device root
    Planted planted;
    bool refuses;  // imports refuse, naming it; otherwise they go on
};

// gtest prints a failing row through this operator; without it the row would show as raw bytes.
std::ostream& operator<<(std::ostream& p_os, const HostileName& p_row) {
    return p_os << p_row.name;
}

const std::string kTmp = std::string(presets::kJournalPath) + ".tmp";

class JournalNameTest : public PresetsTest, public ::testing::WithParamInterface<HostileName> {
  protected:
    // Has to return void because ASSERT_EQ leaves the function with a bare return. The victim is
    // written in each case, though only the link points at it, so the test can check it without
    // asking which row it runs.
    void plant(const HostileName& p_row) {
        const std::string strPath = root->path(p_row.path);
        root->write("/mnt/mtd/victim", "precious");
        switch (p_row.planted) {
            case Planted::Folder:
                // The inner folder makes the planted one non-empty, so a plain rmdir or a rename
                // over it fails, and stillPlanted can tell it from a folder made anew.
                std::filesystem::create_directories(strPath + "/inside");
                break;
            case Planted::Fifo:
                ASSERT_EQ(0, mkfifo(strPath.c_str(), 0600));
                break;
            case Planted::Link:
                std::filesystem::create_symlink(root->path("/mnt/mtd/victim"), strPath);
                break;
            case Planted::ForeignFile:
                root->write(p_row.path, "someone else's notes\n");
                break;
        }
    }
    bool stillPlanted(const HostileName& p_row) {
        struct stat st;
        // lstat judges the link itself; stat would follow it to the victim and report a regular
        // file.
        if (0 != lstat(root->path(p_row.path).c_str(), &st)) return false;
        switch (p_row.planted) {
            case Planted::Folder:
                return S_ISDIR(st.st_mode) && root->exists(p_row.path + "/inside");
            case Planted::Fifo:
                return S_ISFIFO(st.st_mode);
            case Planted::Link:
                return S_ISLNK(st.st_mode);
            case Planted::ForeignFile:
                return "someone else's notes\n" == root->read(p_row.path);
        }
        return false;
    }
};

// Whatever stands at the journal's name refuses imports and dry runs with its
// name and is never replaced; at its temporary name nothing stops an import.
// A start goes on either way and says what it found.
TEST_P(JournalNameTest, ImportsAndStartsGoOnOrRefuseNamingIt) {
    const HostileName& row = GetParam();
    tuneSchemes();
    presets::Preset stPreset = exported();
    // The tuned brightness of scheme 0 is 40, so 77 tells at the end whether the import was taken.
    stPreset.schemes[0].values[0].value = 77;
    // A failed ASSERT inside plant ends only plant; this check ends the test as well.
    ASSERT_NO_FATAL_FAILURE(plant(row));
    const Files mapBefore = flash();
    // The dry run comes first, so it judges the camera before the real import has changed it.
    for (bool bDryRun : {true, false}) {
        SCOPED_TRACE(bDryRun ? "dry run" : "import");
        const presets::ImportResult stResult =
            presets::importPreset(*ctrl, style(), stPreset, {bDryRun, false, {}});
        EXPECT_EQ(!row.refuses, stResult.ok) << stResult.why.text;
        if (row.refuses) {
            EXPECT_TRUE(stResult.refused);
            EXPECT_NE(std::string::npos, stResult.why.text.find(presets::kJournalPath))
                << stResult.why.text;
            EXPECT_EQ(mapBefore, flash());
        }
    }
    EXPECT_TRUE(stillPlanted(row));
    EXPECT_EQ("precious", root->read("/mnt/mtd/victim"));
    stop();
    std::string strNote;
    const presets::Recovery eRecovery = presets::recoverImport(strNote);
    EXPECT_NE(presets::Recovery::Failed, eRecovery) << strNote;
    // A plain file at the temporary name is left out here, because temporary files are the start's
    // to remove; neither a note nor the file's survival is asked for.
    if (row.refuses || row.planted != Planted::ForeignFile) {
        EXPECT_NE(std::string::npos, strNote.find(row.path)) << strNote;
        EXPECT_TRUE(stillPlanted(row));
    }
    EXPECT_EQ("precious", root->read("/mnt/mtd/victim"));
    start();
    // Read after a fresh start, so the value comes from flash: 40 where the import was refused, 77
    // where it was taken.
    EXPECT_EQ(row.refuses ? 40u : 77u, exported().schemes[0].values[0].value);
}

INSTANTIATE_TEST_SUITE_P(
    Names, JournalNameTest,
    ::testing::Values(HostileName{"journal_folder", presets::kJournalPath, Planted::Folder, true},
                      HostileName{"journal_fifo", presets::kJournalPath, Planted::Fifo, true},
                      HostileName{"journal_link", presets::kJournalPath, Planted::Link, true},
                      HostileName{"journal_foreign", presets::kJournalPath, Planted::ForeignFile,
                                  true},
                      HostileName{"tmp_folder", kTmp, Planted::Folder, false},
                      HostileName{"tmp_fifo", kTmp, Planted::Fifo, false},
                      HostileName{"tmp_link", kTmp, Planted::Link, false},
                      HostileName{"tmp_foreign", kTmp, Planted::ForeignFile, false}),
    [](const ::testing::TestParamInfo<HostileName>& p_info) {
        // The row's name becomes part of the test's name, where gtest takes only letters, digits
        // and underscores, and no name twice.
        return std::string(p_info.param.name);
    });

}  // namespace
