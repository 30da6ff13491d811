// Presets through the sensorctl binary: a camera's schemes exported and
// imported into fresh cameras of the same and of other layouts, the dry run,
// a refusal, diff's exit status, and a cut import rolled back by the next start.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "AppTest.h"

namespace {

// Relative, without a leading slash, because it is joined to a root directory.
const char kFlashDir[] = "mnt/mtd/code/config_file";

// Works with two cameras side by side: root() is the tuned one that exports, and otherRoot()
// receives the preset.
class AppPresetsTest : public AppTest {
  protected:
    // The scheme files of a root, by name.
    static std::map<std::string, std::string> schemeFiles(const std::string& p_strRoot) {
        std::map<std::string, std::string> mapFiles;
        // rfind() with position 0 is a prefix test. It keeps other files in the directory, such as
        // the import journal, out of the comparison.
        for (const auto& [strName, strBytes] : snapshotTree(p_strRoot + "/" + kFlashDir))
            if (strName.rfind("sensor", 0) == 0) mapFiles[strName] = strBytes;
        return mapFiles;
    }
    // A tuned camera, exported to a file beside the roots; its path.
    std::string tunedPreset() {
        // Each flush comes before the switch to another scheme, so scheme 0 gets brightness 70,
        // scheme 1 brightness 40 and scheme 3 contrast 20. The tests below expect these very
        // numbers.
        AppResult r = commands(
            {"mode fixed", "set brightness=70 mirror=both ir_mode=manual", "flush", "scheme 1",
             "set scheme_enable=on start_hour=8 end_hour=18 brightness=40", "flush", "scheme 3",
             "set contrast=20", "flush", "scheme 0", "export " + preset()});
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_EQ(0, r.status) << r;
        EXPECT_EQ(0,
                  system(("python3 " PRESET_SCHEMA_CHECK " " PRESET_SCHEMA " " + preset()).c_str()))
            << "the export is in the schema";
        return preset();
    }
    std::string preset() const { return base() + "/tuned.json"; }
    std::string otherRoot() const { return base() + "/other"; }
    // The vector is taken by value, so adding the root leaves the caller's arguments as they were.
    // Each call is a new process, and only the files under otherRoot() carry over to the next.
    AppResult onOther(std::vector<std::string> p_vecArgs) {
        p_vecArgs.insert(p_vecArgs.begin(), {"--root", otherRoot()});
        return runApp(p_vecArgs);
    }
};

TEST_F(AppPresetsTest, ARoundTripGivesTheSameSchemeFilesAndNoDifference) {
    tunedPreset();
    AppResult r = onOther({"-c", "import " + preset(), "-c", "diff " + preset() + " --all"});
    // Status 0 also covers the diff, which exits with 1 when it finds a difference.
    ASSERT_EQ(0, r.status) << r;
    EXPECT_NE(std::string::npos, r.out.find("imported scheme(s) 0, 1, 2, 3\n")) << r;
    EXPECT_EQ(schemeFiles(root()), schemeFiles(otherRoot()));
    AppResult get = onOther({"-c", "scheme 1", "-c", "get brightness"});
    EXPECT_NE(std::string::npos, get.out.find("brightness=40")) << get;
}

TEST_F(AppPresetsTest, OtherLayoutsListWhatTheySkipAndTakeTheRest) {
    tunedPreset();
    struct Layout {
        const char* name;
        std::vector<std::string> args;
        const char* skipped;
    };
    // Key 80 is dc_iris in the preset but iris_mode on a dome, so an import that went by number
    // alone would write a value to the wrong setting.
    const std::vector<Layout> vecLayouts = {
        {"dome",
         {"--device", "dome"},
         "skipped scheme 0 dc_iris (80): this camera's key 80 is "
         "iris_mode\n"},
        {"two schemes, no IR",
         {"--detail", "(max_scheme=2)(lens=0)(ir=0)(wdr=2)"},
         "skipped scheme 0 ir_mode (161): not on this camera\n"},
    };
    for (const Layout& stLayout : vecLayouts) {
        SCOPED_TRACE(stLayout.name);
        std::vector<std::string> vecArgs = stLayout.args;
        // This export records the receiving camera's own values before the import, for the
        // comparison at the end of the loop.
        vecArgs.insert(vecArgs.end(), {"-c", "export " + base() + "/before.json"});
        ASSERT_EQ(0, onOther(vecArgs).status);
        vecArgs = stLayout.args;
        vecArgs.insert(vecArgs.end(), {"-c", "import " + preset() + " --force", "-c",
                                       "diff " + preset() + " --all", "-c", "get brightness"});
        AppResult r = onOther(vecArgs);
        ASSERT_EQ(0, r.status) << r;
        EXPECT_NE(std::string::npos, r.out.find(stLayout.skipped)) << r;
        EXPECT_NE(std::string::npos, r.out.find("brightness=70")) << r;
        // The keys the preset does not carry keep the values they had.
        vecArgs = stLayout.args;
        vecArgs.insert(vecArgs.end(), {"-c", "diff " + base() + "/before.json --all"});
        AppResult diff = onOther(vecArgs);
        // Status 1 is expected, since the import did change brightness. What must not be listed
        // are the keys that the preset lacks.
        EXPECT_EQ(1, diff.status) << diff;
        EXPECT_EQ(std::string::npos, diff.out.find("offset_")) << diff;
        EXPECT_EQ(std::string::npos, diff.out.find("iris_mode")) << diff;
        // The next layout has to start from a fresh camera, not from files written for the
        // previous one.
        std::filesystem::remove_all(otherRoot());
    }
    AppResult two =
        onOther({"--detail", "(max_scheme=2)(lens=0)(ir=0)(wdr=2)", "-c", "import " + preset()});
    EXPECT_NE(std::string::npos, two.out.find("skipped scheme 2: this camera has 2 schemes\n"))
        << two;
    std::filesystem::remove_all(otherRoot());
    AppResult dome = onOther({"--device", "dome", "-c", "import " + preset()});
    EXPECT_EQ(1, dome.status) << "another device type needs --force";
    EXPECT_NE(std::string::npos, dome.err.find("--force takes it all the same")) << dome;
}

TEST_F(AppPresetsTest, DryRunAndRefusalChangeNoByte) {
    tunedPreset();
    // A first start creates the scheme files, so the snapshot below has something to compare with.
    ASSERT_EQ(0, onOther({"-c", "status"}).status);
    const auto mapBefore = schemeFiles(otherRoot());
    // Scheme 1 differs from the fresh camera too, but --schemes leaves it out: three changes in
    // scheme 0 and one in scheme 3 make the four.
    AppResult dry = onOther({"-c", "import " + preset() + " --dry-run --schemes 0,3"});
    ASSERT_EQ(0, dry.status) << dry;
    EXPECT_EQ(
        "scheme 0 brightness (34): 50 -> 70\nscheme 0 mirror (2384): 0 (off) -> 3 (both)\n"
        "scheme 0 ir_mode (161): 0 (smart) -> 1 (manual)\n"
        "scheme 3 contrast (2353): 50 -> 20\ndry run: 4 change(s), nothing written\n",
        dry.out);
    std::string strText;
    {
        std::ifstream in(preset());
        strText.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The text searched for is 11 characters long, the count replaced below. Turning 70 into 700
    // keeps the file valid JSON but puts the value out of range.
    const size_t nAt = strText.find("\"value\": 70");
    ASSERT_NE(std::string::npos, nAt);
    std::ofstream(base() + "/bad.json") << strText.replace(nAt, 11, "\"value\": 700");
    AppResult bad = onOther({"-c", "import " + base() + "/bad.json"});
    EXPECT_EQ(1, bad.status) << bad;
    EXPECT_NE(std::string::npos, bad.err.find("scheme 0 brightness (34): ")) << bad;
    // One comparison covers both the dry run and the refused import, as neither may write.
    EXPECT_EQ(mapBefore, schemeFiles(otherRoot()));
}

TEST_F(AppPresetsTest, DiffExitsAsDiffDoes) {
    tunedPreset();
    // The statuses follow the diff tool: 0 for no difference, 1 for differences, 2 for trouble
    // such as a missing file.
    EXPECT_EQ(0, commands({"diff flash"}).status);
    // The set is not flushed, so the camera holds 60 while flash still holds 70.
    AppResult unsaved = commands({"set brightness=60", "diff", "export " + base() + "/x.json"});
    EXPECT_EQ(1, unsaved.status) << unsaved;
    EXPECT_NE(std::string::npos,
              unsaved.out.find("scheme 0 brightness (34): camera 60, flash 70\n"))
        << unsaved;
    EXPECT_NE(std::string::npos, unsaved.err.find("scheme(s) 0 have unsaved changes")) << unsaved;
    AppResult factory = commands({"diff factory"});
    EXPECT_EQ(1, factory.status);
    EXPECT_NE(std::string::npos,
              factory.out.find("scheme 0 mirror (2384): camera 3 (both), factory 0 (off)\n"))
        << factory;
    EXPECT_EQ(2, commands({"diff " + base() + "/missing.json"}).status);
}

// The journal the import leaves when it is cut: the next start puts the old file back.
TEST_F(AppPresetsTest, TheNextStartRollsACutImportBack) {
    ASSERT_EQ(0, commands({"status"}).status);
    const std::string strOld = schemeFiles(root()).at("sensor0.cfg");
    std::string strHex;
    // The byte must be unsigned: a negative char would be widened to eight hex digits and cut to
    // "ff". The byte 0x0a gives "0a", two digits and the terminator.
    for (unsigned char c : strOld) {
        char szByte[3];
        snprintf(szByte, sizeof szByte, "%02x", c);
        strHex += szByte;
    }
    // Plays the part of the import that was cut: flash now holds 90, while strOld still has the
    // file with 50.
    ASSERT_EQ(0, commands({"set brightness=90", "flush"}).status);
    // The temporary stream closes at the end of the statement, so the journal is completely
    // written before the next process starts.
    std::ofstream(file(std::string(kFlashDir) + "/preset_import.journal"))
        << "sensorctl import journal 1\nscheme 0 " << strOld.size() << " " << strHex << "\nend\n";
    AppResult r = commands({"get brightness"});
    EXPECT_EQ("brightness=50\n", r.out) << r;
    EXPECT_NE(std::string::npos, r.err.find("an interrupted import was rolled back")) << r;
    // A journal left behind would make a later start roll back again, over changes saved since.
    EXPECT_FALSE(std::filesystem::exists(file(std::string(kFlashDir) + "/preset_import.journal")));
}

}  // namespace
