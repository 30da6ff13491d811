// The commands end to end: what they keep across processes, how they say why
// they refused, and that a refusal changes no stored byte.
#include <nlohmann/json.hpp>

#include "AppTest.h"

namespace {

using AppCommandsTest = AppTest;

TEST_F(AppCommandsTest, AFlushedValueIsThereForTheNextProcessByAnyName) {
    // Setting and flushing happen in one run and the reading in later ones, so the value can only
    // come from what was stored.
    AppResult set = commands({"set brightness=70 mirror=both", "flush"});
    ASSERT_EQ(set.status, 0) << set;
    EXPECT_EQ(set.out, "brightness=70\nmirror=3 (both)\nscheme 0 written\n");
    // The key is found by several spellings and by its number, where 0x22 is 2*16+2 = 34. The
    // answer names it brightness each time, whatever the request said.
    for (const char* szName : {"brightness", "KEY_BRIGHTNESS", "Brightness", "34", "0x22"}) {
        AppResult get = commands({std::string("get ") + szName});
        EXPECT_EQ(get.out, "brightness=70\n") << szName << "\n" << get;
    }
    EXPECT_EQ(commands({"get (34,2384)"}).out, "brightness=70\nmirror=3 (both)\n");
}

TEST_F(AppCommandsTest, PreviewIsNotKeptAndResetBringsTheFactoryValues) {
    AppResult r = commands({"preview brightness=20", "get brightness", "restore brightness",
                            "set (34,70)", "flush", "reset", "get brightness"});
    ASSERT_EQ(r.status, 0) << r;
    // The preview prints 20, but the get after it still reads 50, and restore prints that same
    // kept value. The set to 70 is flushed, so the final 50 must come from the reset and not from
    // a change that was merely dropped.
    EXPECT_EQ(r.out,
              "brightness=20\nbrightness=50\nbrightness=50\nbrightness=70\nscheme 0 written\n"
              "factory state restored\nbrightness=50\n");
    // No flush followed the reset, so the reset itself must have stored the factory values.
    EXPECT_EQ(commands({"get brightness"}).out, "brightness=50\n") << "the reset reached flash";
}

TEST_F(AppCommandsTest, TheClockMovesAutoModeToAnotherSchemeAndSchemesSaysWhy) {
    // Fixed mode comes first so that the scheme being edited stays in force, and each scheme is
    // flushed before the next one is chosen. Scheme 0 then ends at 8 and scheme 1 runs from 8 to
    // 18, so 07:00 belongs to the first and 09:00 to the second. Each wait gives the automatic
    // choice time to happen before it is asked for.
    AppResult r = commands({"mode fixed", "scheme 0", "set end_hour=8", "flush", "scheme 1",
                            "set scheme_enable=on start_hour=8 end_hour=18 brightness=40", "flush",
                            "mode auto", "wait 2 --fast", "scheme", "clock 09:00", "wait 2 --fast",
                            "scheme", "get brightness", "schemes"},
                           {"--clock", "07:00"});
    ASSERT_EQ(r.status, 0) << r;
    // This run of lines holds the whole move: scheme 0 before the clock is set, scheme 1 after it,
    // and the brightness of 40 that only scheme 1 was given.
    EXPECT_NE(r.out.find("scheme=0\nclock=09:00:00 (simulated)\nscheme=1\nbrightness=40\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.out.find("scheme 1: enabled  08:00-18:00 (holds the time) <- in force"),
              std::string::npos)
        << r;
    EXPECT_NE(r.out.find("by time of day: 09:00 lies in the window 08:00-18:00 of scheme 1"),
              std::string::npos)
        << r;

    // A new process reads the windows that were flushed above. At 19:00 both are over, one since 8
    // and the other since 18, so the choice falls to scheme 4.
    AppResult json = run({"--clock", "19:00", "--json", "schemes"});
    nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["judged"], 4) << "no window holds 19:00: the factory set";
    EXPECT_EQ(j["windows"][1]["start"], nlohmann::json::array({8, 0}));
    EXPECT_NE(j["reason"].get<std::string>().find("no enabled window holds 19:00"),
              std::string::npos);
}

TEST_F(AppCommandsTest, ListGivesEveryStyleKeyWithItsRangeOrChoices) {
    // Storing 70 makes the current value differ from the factory's 50, so a list that mixed up the
    // two would be noticed.
    ASSERT_EQ(commands({"set brightness=70", "flush"}).status, 0);
    AppResult r = commands({"list --json"});
    ASSERT_EQ(r.status, 0) << r;
    nlohmann::json j = nlohmann::json::parse(r.out);
    std::map<std::string, nlohmann::json> byName;
    // Indexing by name keeps the checks independent of the order in which the keys are listed.
    for (const nlohmann::json& param : j) byName[param["name"]] = param;
    // This must stop the test when the name is missing, since operator[] on the map would quietly
    // insert an empty entry.
    ASSERT_TRUE(byName.count("brightness")) << r.out;
    EXPECT_EQ(byName["brightness"]["id"], 34);
    EXPECT_EQ(byName["brightness"]["current"], 70);
    EXPECT_EQ(byName["brightness"]["factory"], 50);
    EXPECT_EQ(byName["brightness"]["range"]["max"], 100);
    EXPECT_EQ(byName["brightness"]["tab"], "image");
    // The simulated sensor has digital WDR only: the ISP's choices, not the style file's.
    ASSERT_TRUE(byName.count("wdr_mode"));
    EXPECT_EQ(byName["wdr_mode"]["choices"].size(), 2u) << byName["wdr_mode"];

    AppResult text = commands({"list"});
    EXPECT_NE(text.out.find("brightness    34 (slider) value=70 default=50 min=0 max=100 [image]"),
              std::string::npos)
        << text;
}

// One input that must be refused. There is no field for standard output because it has to stay
// empty in every case.
struct BadCase {
    std::vector<std::string> args;
    int status;
    const char* err;  // part of standard error
};

std::ostream& operator<<(std::ostream& p_os, const BadCase& p_stCase) {
    for (const std::string& strArg : p_stCase.args) p_os << "'" << strArg << "' ";
    return p_os;
}

class AppBadInputTest : public AppTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AppBadInputTest, SaysWhyOnStandardErrorAndChangesNoFile) {
    // Stores a value first, so the tree holds a flushed change that a wrongly handled refusal
    // could overwrite or reset.
    ASSERT_EQ(commands({"set brightness=60", "flush"}).status, 0);
    // Taken after the flush and just before the run, so any difference found later comes from the
    // refused command.
    const auto before = snapshotTree(root());
    AppResult r = run(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << GetParam() << "\n" << r;
    EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << GetParam() << "\n" << r;
    EXPECT_EQ(r.out, "") << GetParam();
    EXPECT_TRUE(snapshotTree(root()) == before) << GetParam() << ": a stored file changed";
}

// Status 2 marks a line that is malformed, 1 a well-formed one whose key or value is refused. In
// "brightness=999 contrast=20" the second pair is valid, yet nothing may be printed, so the set is
// refused as a whole. Leading zeros do not mean octal: 09 is read as 9 and refused for its range,
// while 010 names no key.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppBadInputTest,
    ::testing::Values(
        BadCase{{"frobnicate"}, 2, "unknown command \"frobnicate\""},
        BadCase{{"set"}, 2, "no KEY=VALUE given"},
        BadCase{{"set", "brightness"}, 2, "is not KEY=VALUE"},
        BadCase{{"wait", "2", "--slow"}, 2, "unknown option --slow"},
        BadCase{{"--bogus", "status"}, 2, "unknown option --bogus"},
        BadCase{{"--clock", "25:00", "status"}, 2, "not a time of day"},
        BadCase{{"--device", "car", "status"}, 2, "camera or dome"},
        BadCase{{"set", "brightnes=70"}, 1, "unknown key \"brightnes\" (nearest: brightness"},
        BadCase{{"set", "brightness=abc"}, 1, "\"abc\" is not a number"},
        BadCase{
            {"set", "brightness=999", "contrast=20"}, 1, "brightness: 999 is out of range 0..100"},
        BadCase{{"set", "(34,999)"}, 1, "out of range 0..100"},
        BadCase{{"set", "brightness=1e2"}, 1, "not a number"},
        BadCase{{"set", "mirror=sideways"}, 1, "not one of the choices 0 off, 1 horizontal"},
        BadCase{{"set", "wdr_mode=2"}, 1, "not one of the choices 0 off, 1 digital_wdr"},
        BadCase{{"mode", "7"}, 2, "\"7\" is neither fixed nor auto"},
        BadCase{{"scheme", "99"}, 1, "99 is out of range 0..4"},
        BadCase{{"scheme", "09"}, 1, "9 is out of range 0..4"},
        BadCase{{"restore", "010"}, 1, "unknown key \"010\""},
        BadCase{{"zoom", "banana"}, 1, "\"banana\" is not a number"},
        BadCase{{"wait", "-1"}, 1, "-1 is out of range 0..3600"},
        BadCase{{"clock", "12:60"}, 2, "not a time of day"},
        BadCase{{"debug", "9"}, 1, "out of range 0..7"},
        BadCase{{"isp-log", "--follow"}, 2, "--follow needs the interactive shell"}));

TEST_F(AppCommandsTest, ADetailTextOverridesTheModuleRecord) {
    AppResult r = run({"--detail", "(max_scheme=2)(lens=1)", "--json", "schemes"});
    ASSERT_EQ(r.status, 0) << r;
    nlohmann::json j = nlohmann::json::parse(r.out);
    // With max_scheme=2 there are two windows, numbered 0 and 1, and the factory set takes the
    // next number, 2. Without the text it is number 4, as the other tests show.
    EXPECT_EQ(j["windows"].size(), 2u);
    EXPECT_EQ(j["factory"], 2);
    AppResult lens = run({"--detail", "(max_scheme=2)(lens=1)", "get", "focus_position"});
    EXPECT_EQ(lens.status, 0) << "the lens rule added the lens tab: " << lens;
}

TEST_F(AppCommandsTest, TheLogsShowWhatReachedTheIspAndTheVideoModule) {
    // Both logs are cleared first, so that what the program wrote while starting does not mix with
    // the two values set here.
    AppResult r = commands({"isp-log --clear", "video-log --clear", "set brightness=70 mirror=both",
                            "isp-log", "video-log", "isp-log"});
    ASSERT_EQ(r.status, 0) << r;
    // The two writes must stand next to each other and in the order they were given on the line.
    EXPECT_NE(r.out.find("SET 34 brightness 70\nSET 2384 mirror 3\n"), std::string::npos) << r;
    EXPECT_NE(r.out.find("2384 mirror 3\n"), std::string::npos)
        << "the video module heard of the mirror: " << r;
    // Fourteen is the length of "2384 mirror 3" with its newline, so exactly the last line's end
    // is compared.
    EXPECT_EQ(r.out.substr(r.out.size() - 14), "2384 mirror 3\n")
        << "a second look shows nothing new: " << r;
}

}  // namespace

namespace {

TEST_F(AppCommandsTest, ModuleReportsGoToStandardErrorWithoutColourOnAPipe) {
    // Level 7 makes the module report while the get runs, and level 1 quietens it again.
    AppResult r = commands({"debug 7", "get brightness", "debug 1"});
    ASSERT_EQ(r.status, 0) << r;
    // Standard output is compared whole, so a single report that strayed into it would fail the
    // test.
    EXPECT_EQ(r.out, "debug level 7\nbrightness=50\ndebug level 1\n");
    EXPECT_NE(r.err.find("[sensor dbg]"), std::string::npos) << r;
    // Terminal colour sequences begin with the escape character, so its absence shows that none
    // were written.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r;
}

}  // namespace
