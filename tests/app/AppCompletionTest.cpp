// Completion walks the command table: every command's and program's options,
// keywords, files, keys and choices complete through sensorctl --complete,
// which the bash script and the shell's Tab both ask.
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppTest.h"
#include "Commands.h"

namespace {

// Asks the built sensorctl for completions and checks the candidates it prints. A helper puts
// --complete -- before the partial command line, whose last word is the one being completed, and
// splits standard output into one candidate per line. The fixture first runs status to lay out the
// root, then makes a small folder with one file and one subfolder for path completion. One test
// derives its expectations from the same command tables the program exports; the others add
// language files to the root or complete paths and global options.
class AppCompletionTest : public AppTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(run({"status"}).status, 0);
        std::filesystem::create_directories(files() + "/sub");
        std::ofstream(files() + "/preset.json") << "{}";
    }
    std::vector<std::string> complete(std::vector<std::string> p_vecWords) {
        // The words after -- are data, so a partial word such as --ro is completed rather than
        // taken as an option of this run.
        p_vecWords.insert(p_vecWords.begin(), {"--complete", "--"});
        std::istringstream lines(run(p_vecWords).out);
        std::vector<std::string> vecOut;
        // The order of the lines is kept, so a test that compares whole vectors also checks the
        // order of the candidates. No output gives an empty vector.
        for (std::string strLine; std::getline(lines, strLine);) vecOut.push_back(strLine);
        return vecOut;
    }
    std::string files() const { return base() + "/files"; }
    static bool has(const std::vector<std::string>& p_vec, const std::string& p_str) {
        return std::find(p_vec.begin(), p_vec.end(), p_str) != p_vec.end();
    }
};

TEST_F(AppCompletionTest, EveryCommandsArgumentsComplete) {
    const std::string strFile = files() + "/preset.json";
    const std::string strPartFile = files() + "/pre";
    const std::vector<std::string> vecFirst = complete({""});
    // Pointers let one loop walk both tables without copying them.
    for (const auto* pList : {&sensorctl::commandList(), &sensorctl::programList()}) {
        for (const sensorctl::CommandInfo& c : *pList) {
            EXPECT_TRUE(has(vecFirst, c.name)) << c.name << " is offered as a first word";
            const std::vector<std::string> vecFlags = complete({c.name, "-"});
            EXPECT_TRUE(has(vecFlags, "--help")) << c.name;
            for (const sensorctl::FlagInfo& f : c.flags) {
                EXPECT_TRUE(has(vecFlags, f.name)) << c.name << " " << f.name;
                // An option that takes no value has a null arg, so the pointer is tested before
                // strcmp reads it.
                if (f.arg && strcmp(f.arg, "FILE") == 0) {
                    // Whole-list equality also proves that nothing else is offered: of preset.json
                    // and sub, just the first begins with pre.
                    EXPECT_EQ(complete({c.name, f.name, strPartFile}),
                              std::vector<std::string>{strFile})
                        << c.name << " " << f.name;
                }
                if (f.arg && strcmp(f.arg, "LANG") == 0) {
                    EXPECT_EQ(complete({c.name, f.name, ""}),
                              (std::vector<std::string>{"en", "zh-CN"}))
                        << c.name << " " << f.name;
                    // The capital Z still finds zh-CN, so tags are matched without regard to case.
                    EXPECT_EQ(complete({c.name, f.name, "Z"}), std::vector<std::string>{"zh-CN"})
                        << c.name << " " << f.name;
                }
            }
            const std::vector<std::string> vecArgs = complete({c.name, ""});
            for (const char* szKeyword : c.keywords)
                EXPECT_TRUE(has(vecArgs, szKeyword)) << c.name << " " << szKeyword;
            // There is no default label, so a compiler that warns about unhandled enumerators
            // points here when a kind is added.
            switch (c.completes) {
                case sensorctl::Completes::Files:
                    EXPECT_EQ(complete({c.name, strPartFile}), std::vector<std::string>{strFile})
                        << c.name;
                    break;
                case sensorctl::Completes::Keys:
                    EXPECT_EQ(complete({c.name, "bright"}), std::vector<std::string>{"brightness"})
                        << c.name;
                    break;
                case sensorctl::Completes::Pairs:
                    // The candidate is the whole word, key and equals sign included, not just the
                    // choice's name.
                    EXPECT_EQ(complete({c.name, "mirror=bo"}),
                              std::vector<std::string>{"mirror=both"})
                        << c.name;
                    break;
                case sensorctl::Completes::Commands:
                    // Other commands, set among them, also begin with se, so this looks for one
                    // candidate instead of comparing the list.
                    EXPECT_TRUE(has(complete({c.name, "se"}), "serve")) << c.name;
                    break;
                case sensorctl::Completes::Nothing:
                    break;
            }
        }
    }
}

// The languages offered are the root's own, as --lang finds them: a language
// file added to the root is offered, one without its common text is not.
TEST_F(AppCompletionTest, LanguagesCompleteFromTheRootsLanguageFiles) {
    const std::string strDir = file("hd1/moduleConfig/sensorConfig/language");
    std::ifstream in(strDir + "/en.lang");
    std::ostringstream text;
    text << in.rdbuf();
    std::string strGerman = text.str();
    // 15 and 17 are the lengths of the two texts replaced. Should either be missing from en.lang,
    // find gives npos and replace throws, which fails the test.
    strGerman.replace(strGerman.find("language.id = 1"), 15, "language.id = 3");
    strGerman.replace(strGerman.find("language.tag = en"), 17, "language.tag = de");
    std::ofstream(strDir + "/de.lang") << strGerman;
    std::filesystem::copy_file(strDir + "/en.common", strDir + "/de.common");
    std::ofstream(strDir + "/fr.lang") << "language.id = 4\nlanguage.tag = fr\n";  // no fr.common
    // de comes last although it sorts before en, so the offered order is not alphabetical.
    EXPECT_EQ(complete({"serve", "--lang", ""}), (std::vector<std::string>{"en", "zh-CN", "de"}));
    EXPECT_EQ(complete({"start", "--lang", "d"}), std::vector<std::string>{"de"});
}

TEST_F(AppCompletionTest, AFolderGoesOnAndSensorctlsOwnOptionsComplete) {
    // Directory order is unspecified, hence the sort before comparing. The folder is expected with
    // a trailing slash, so that completion can go on inside it.
    std::vector<std::string> vecFiles = complete({"import", files() + "/"});
    std::sort(vecFiles.begin(), vecFiles.end());
    EXPECT_EQ(vecFiles, (std::vector<std::string>{files() + "/preset.json", files() + "/sub/"}));
    EXPECT_EQ(complete({"--ro"}), std::vector<std::string>{"--root"});
}

}  // namespace
