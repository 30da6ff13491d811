// Script mode: a file or a piped standard input runs to its end and names
// every failed line by its number; the exit status is the worst line's.
#include <fstream>

#include "AppTest.h"

namespace {

using AppScriptTest = AppTest;

const char* const kScript =
    "# a comment\n"
    "get brightness\n"
    "bogus\n"
    "set brightness=999\n"
    "\n"
    "set brightness=60\n"
    "get nothing\n"
    "get brightness\n";

TEST_F(AppScriptTest, GoesOnPastFailuresAndNamesEachLine) {
    const std::string strPath = base() + "/script.txt";
    std::ofstream(strPath) << kScript;
    struct Source {
        std::vector<std::string> args;
        std::string input;
        std::string name;
    };
    for (const Source& src :
         {Source{{"-f", strPath}, "", strPath}, Source{{}, kScript, "stdin"},
          Source{{"-f", "-"}, kScript, "stdin"}, Source{{"-i"}, kScript, "stdin"}}) {
        AppResult r = run(src.args, src.input);
        EXPECT_EQ(r.status, 2) << "an unknown command is the worst line: " << r;
        EXPECT_EQ(r.out, "brightness=50\nbrightness=60\nbrightness=60\n") << r;
        for (const char* szLine : {":3: unknown command", ":4: set: brightness: 999",
                                   ":7: get: unknown key \"nothing\""})
            EXPECT_NE(r.err.find(src.name + szLine), std::string::npos) << szLine << "\n" << r;
        EXPECT_EQ(r.err.find("sensor>"), std::string::npos) << "no prompts on a pipe: " << r;
    }
}

TEST_F(AppScriptTest, QuitEndsTheScriptAndAMissingFileIsAUsageError) {
    // Status 0 proves that `bogus` was not reached, as it would have given 2.
    AppResult r = run({}, "get brightness\nquit\nbogus\n");
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, "brightness=50\n");
    AppResult missing = run({"-f", base() + "/none.txt"});
    EXPECT_EQ(missing.status, 2) << missing;
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

}  // namespace
