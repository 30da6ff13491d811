// The program's own arguments as a command, the way v4l2-ctl and git take
// them; help drawn from the command table.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "AppTest.h"
#include "Commands.h"

namespace {

// Runs the program with given arguments or a script on standard input, and checks its exit status
// and both output streams. One part is a table: each row becomes a test that passes its arguments
// to run() and compares the result. The other tests take their commands from commandList() and
// programList(), so a command added there is checked without a new test. For these, the help text
// made by commandHelp() is held against what the program prints and what its parser accepts, and
// the rendered man page against the usage and example of each command.
struct ArgvCase {
    std::vector<std::string> args;
    int status;
    std::string out;  // exactly
    std::string err;  // a part of it
};

// GoogleTest prints a row with this when it fails. The brackets show where each argument ends:
// [set] [brightness 70] is one argument with a space in it, not two.
std::ostream& operator<<(std::ostream& p_os, const ArgvCase& p_stCase) {
    for (const std::string& strArg : p_stCase.args) p_os << "[" << strArg << "] ";
    return p_os;
}

// AppTest supplies run() and the device root, WithParamInterface the row; together they let a
// plain fixture take parameters.
class AppArgvTest : public AppTest, public ::testing::WithParamInterface<ArgvCase> {};

// The row and the full result are added to each message, so a failure can be read without running
// the program by hand.
TEST_P(AppArgvTest, GivesItsOutputAndStatus) {
    AppResult r = run(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << GetParam() << "\n" << r;
    EXPECT_EQ(r.out, GetParam().out) << GetParam() << "\n" << r;
    EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << GetParam() << "\n" << r;
}

// Status 2 stands for a malformed command line or argument, 1 for an operation that was refused or
// failed. The pair get --bogus and get -- --json shows the border: after -- the word is a key, so
// it fails as an unknown key with 1. Commands given with -c run before the plain arguments and in
// the same process, so set brightness=70 followed by get brightness prints 70 twice, while a row
// that only reads finds 50.
INSTANTIATE_TEST_SUITE_P(
    Forms, AppArgvTest,
    ::testing::Values(
        ArgvCase{{"set", "brightness=70", "mirror=both"},
                 0,
                 "brightness=70\nmirror=3 (both)\n",
                 "warning: scheme 0 has unsaved changes (flush writes them); they are lost as this "
                 "process ends"},
        ArgvCase{{"get", "brightness", "contrast"}, 0, "brightness=50\ncontrast=50\n", ""},
        ArgvCase{{"set", "(34,70)(2384,1)"}, 0, "brightness=70\nmirror=1 (horizontal)\n", ""},
        ArgvCase{{"-c", "set brightness=70", "get", "brightness"},
                 0,
                 "brightness=70\nbrightness=70\n",
                 ""},
        ArgvCase{{"--", "get", "brightness"}, 0, "brightness=50\n", ""},
        ArgvCase{{"set", "brightness 70"}, 2, "", "\"brightness 70\" is not KEY=VALUE"},
        ArgvCase{{"get", "--", "--json"}, 1, "", "unknown key \"--json\""},
        ArgvCase{{"get", "brightness", "--bogus"}, 2, "", "get: unknown option --bogus"},
        ArgvCase{{"list", "--raw"}, 2, "", "list: unknown option --raw"},
        ArgvCase{{"get", "brightness", "#", "contrast"}, 1, "", "unknown key \"#\""},
        ArgvCase{{"mode", "foo"}, 2, "", "\"foo\" is neither fixed nor auto"},
        ArgvCase{{"help", "nosuch"}, 2, "", "unknown command \"nosuch\""},
        ArgvCase{{"nosuch", "a"}, 2, "", "unknown command \"nosuch\" (help lists the commands)"},
        ArgvCase{{"lsit"}, 2, "", "unknown command \"lsit\"; did you mean list,"},
        ArgvCase{{"-c", "serv"}, 2, "", "did you mean serve"},
        ArgvCase{{"-c", "serve"}, 2, "", "serve runs from the command line (sensorctl serve)"},
        ArgvCase{{"user", "-bob"}, 2, "", "not starting with '-'"},
        ArgvCase{{"serve", "--lang", "fr", "--port", "0"},
                 2,
                 "",
                 "--lang: no language near \"fr\" in the device root; there are en (1), zh-CN (2)"},
        ArgvCase{{"-c", "mode fixed", "-c", "scheme 4", "set", "brightness=10"},
                 0,
                 "mode=fixed\nscheme=4 (factory set)\nbrightness=10\n",
                 "the factory set (scheme 4) keeps no changes: applied to the ISP only"},
        ArgvCase{{"ae"}, 1, "", "this camera has no focus mode (key 1536"},
        ArgvCase{{"-f", "/nonexistent/script"},
                 2,
                 "",
                 "cannot read /nonexistent/script: No such file or directory"}));

// COMMAND --help, in the shell's language or on the command line, is help
// COMMAND, for the programs too, and never runs the command.
TEST_F(AppTest, EveryCommandsHelpOptionPrintsItsHelp) {
    std::string strScript, strHelps;
    // Walks both lists through pointers, so the tables are not copied.
    for (const auto* pList : {&sensorctl::commandList(), &sensorctl::programList()}) {
        for (const sensorctl::CommandInfo& stInfo : *pList) {
            const std::string strHelp = sensorctl::commandHelp(stInfo);
            AppResult r = run({stInfo.name, "--help"});
            EXPECT_EQ(r.status, 0) << stInfo.name << " " << r;
            EXPECT_EQ(r.out, strHelp) << stInfo.name << " " << r;
            // Adds two lines for a command, such as "help list" and "list x --help". The stray x
            // shows that --help wins over the other arguments, so both lines print the same help,
            // which is why it is added twice below.
            strScript += std::string("help ") + stInfo.name + "\n" + stInfo.name + " x --help\n";
            strHelps += strHelp + strHelp;
        }
    }
    // Checked before the script runs, so it speaks for the single --help runs above: none of them
    // laid out a device root.
    EXPECT_FALSE(std::filesystem::exists(root())) << "no camera was needed for --help";
    AppResult r = run({"-f", "-"}, strScript);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, strHelps);
}

TEST_F(AppTest, ListTakesItsJsonFromTheArguments) {
    AppResult r = run({"list", "--json"});
    ASSERT_EQ(r.status, 0) << r;
    // parse throws on text that is not JSON, which fails the test too, so anything printed around
    // the array is caught.
    EXPECT_TRUE(nlohmann::json::parse(r.out).is_array()) << r;
}

TEST_F(AppTest, ARootNotLaidOutBySensorctlSaysWhatIsMissing) {
    // One foreign file makes the folder neither new nor empty, so the program must refuse it and
    // name what is missing.
    ASSERT_EQ(system(("mkdir -p " + root() + " && touch " + root() + "/notes").c_str()), 0);
    AppResult r = run({"status"});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_NE(r.err.find("was not laid out by sensorctl and lacks hd1, "
                         "mnt/mtd/code/factory_setting, sim; give -r a new or empty folder"),
              std::string::npos)
        << r;
}

// One script walks the table: help for every command, and every option the
// parser knows tried on every command.
TEST_F(AppTest, HelpOfEveryCommandListsWhatTheParserAccepts) {
    const std::vector<std::string> vecFlags = {"--json", "--raw", "--fast", "--follow", "--clear"};
    // The script holds all help lines first and then, for each command, one line per option. The
    // checks below find a refusal by its line number, so they depend on this order.
    std::string strScript;
    for (const sensorctl::CommandInfo& stInfo : sensorctl::commandList())
        strScript += "help " + std::string(stInfo.name) + "\n";
    // Commands outside and options inside, in the same order as the loops that check them;
    // changing one side alone would pair refusals with the wrong option.
    for (const sensorctl::CommandInfo& stInfo : sensorctl::commandList())
        for (const std::string& strFlag : vecFlags)
            strScript += std::string(stInfo.name) + " " + strFlag + "\n";
    AppResult r = run({"-f", "-"}, strScript);
    std::vector<std::string> vecHelps;
    // Cuts the output into one piece per help text, each reaching to the next "usage: ". For the
    // last piece nNext is npos, and substr then stops at the end of the output.
    for (size_t nPos = r.out.find("usage: "); nPos != std::string::npos;) {
        const size_t nNext = r.out.find("usage: ", nPos + 1);
        vecHelps.push_back(r.out.substr(nPos, nNext - nPos));
        nPos = nNext;
    }
    // The pieces are matched to the commands by index, so one too many or too few would shift all
    // the comparisons after it.
    ASSERT_EQ(vecHelps.size(), sensorctl::commandList().size()) << r;
    // Starts at the number of help lines, and the counter is raised before each use: with 20
    // commands the first option line would be 21, and the second command's first option, after
    // five flags, 26.
    int nLine = (int)vecHelps.size();
    for (size_t i = 0; i < vecHelps.size(); ++i) {
        const sensorctl::CommandInfo& stInfo = sensorctl::commandList()[i];
        const std::string& strHelp = vecHelps[i];
        EXPECT_EQ(strHelp.rfind("usage: " + std::string(stInfo.usage) + "\n", 0), 0u) << strHelp;
        EXPECT_NE(strHelp.find("\nexample: " + std::string(stInfo.name)), std::string::npos)
            << strHelp;
        EXPECT_NE(strHelp.find("\nchanges: "), std::string::npos) << strHelp;
        for (const std::string& strFlag : vecFlags) {
            const std::string strRefused = "stdin:" + std::to_string(++nLine) + ": " + stInfo.name +
                                           ": unknown option " + strFlag;
            // An option counts as listed when it stands after two spaces and is followed by one,
            // so its mention inside the usage line in another form does not count.
            const bool bListed = strHelp.find("  " + strFlag + " ") != std::string::npos;
            // Equality checks both directions: an option in the help must not be refused, and one
            // missing from the help must be.
            EXPECT_EQ(r.err.find(strRefused) == std::string::npos, bListed)
                << stInfo.name << " " << strFlag << ": help and the parser disagree\n"
                << strHelp;
        }
    }
}

TEST_F(AppTest, AScriptTakesCommentsOutsideValues) {
    AppResult r = run({"-f", "-"},
                      "# a whole line\n"
                      "set mirror=both # why: the camera hangs upside down\n"
                      "   # indented\n"
                      "set brightness='6#0' # a quoted # is part of the value\n"
                      "get mirror\n");
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_EQ(r.out, "mirror=3 (both)\nmirror=3 (both)\n") << r;
    EXPECT_NE(r.err.find("stdin:4: set: brightness: \"6#0\" is not a number"), std::string::npos)
        << r;
}

// What a shell command printed on standard output, and its status.
AppResult shellOutput(const std::string& p_strCommand) {
    AppResult r;
    FILE* pPipe = popen(p_strCommand.c_str(), "r");
    char szBuf[4096];
    // If popen failed the loop ends at once and the status becomes -1. The text is appended by
    // length, not as a terminated string, since fread adds no zero.
    for (size_t n; pPipe && (n = fread(szBuf, 1, sizeof szBuf, pPipe)) > 0;) r.out.append(szBuf, n);
    // pclose gives the wait status, not the exit code: on Linux an exit with 1 reads as 256.
    // Comparing with 0 is still right.
    r.status = pPipe ? pclose(pPipe) : -1;
    return r;
}

TEST(AppDocsTest, TheManPageRendersEveryCommandAndTheExitStatuses) {
    if (!*SENSORCTL_MAN) GTEST_SKIP() << "no man page in a cross build without an emulator";
    if (system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    // The wide page keeps a usage or example on one line; wrapped at a normal width it would not
    // be found by the searches below.
    const AppResult r = shellOutput("MANWIDTH=200 man -l " SENSORCTL_MAN);
    EXPECT_EQ(r.status, 0) << r.out;
    // The order of the redirections matters: errors go to the pipe first and then output alone to
    // /dev/null, so what is read is the warnings without the page.
    const AppResult warnings = shellOutput("man --warnings -l " SENSORCTL_MAN " 2>&1 >/dev/null");
    EXPECT_EQ(warnings.out, "") << "groff warns of the page";
    for (const sensorctl::CommandInfo& stInfo : sensorctl::commandList()) {
        EXPECT_NE(r.out.find(stInfo.usage), std::string::npos) << stInfo.usage;
        EXPECT_NE(r.out.find(std::string("Example: ") + stInfo.example), std::string::npos)
            << stInfo.name;
    }
    for (const char* szPart : {"EXIT STATUS", "a malformed command line or argument",
                               "an operation was refused or failed", "--root DIR"})
        EXPECT_NE(r.out.find(szPart), std::string::npos) << szPart << "\n" << r.out;
}

// SENSORCTL_SOURCE_DIR is the path this test was built with, so a default taken from it that shows
// up in the help is caught.
TEST(AppDocsTest, HelpShowsNoBuildPath) {
    AppResult r = runApp({"--help"});
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out.find(SENSORCTL_SOURCE_DIR), std::string::npos) << r.out;
}

}  // namespace
