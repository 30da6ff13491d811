// A preset that does not fit is refused whole with its reason, and no file
// of the camera changes by a byte.
#include <string.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "PresetsFixture.h"
#include "SchemaCheck.h"

namespace {

using nlohmann::ordered_json;

// Who refuses a row: the reader and the format's schema alike; the reader
// only, for what a schema cannot say (a size, a depth, a key given twice in
// a list); or the import, against this camera.
enum class Judge { Format, ReaderOnly, Camera };

// One row of the table the tests below share. The document is passed to make by value, so a row
// edits its own copy and the good export stays good for the next. The reason is looked for as a
// substring, which lets a row leave out the parts of the message it does not care about.
struct Refusal {
    const char* name;
    std::function<std::string(ordered_json)> make;  // from a good export to the bad text
    const char* reason;                             // a part of the reason given
    Judge judge;
    presets::ImportOptions options = {};
};

// Returns a reference into the document, so an assignment through it edits the document itself.
// Only scheme 0 is searched.
ordered_json& firstValue(ordered_json& p_j, const char* p_szName) {
    for (ordered_json& jValue : p_j["schemes"][0]["values"])
        if (jValue["name"] == p_szName) return jValue;
    // A name the export no longer has stops the test here; otherwise a row could go on with a text
    // that was never spoiled.
    throw std::runtime_error(p_szName);
}

// The good export with one member of scheme 0's value of that name replaced.
std::function<std::string(ordered_json)> withValue(const char* p_szName, const char* p_szMember,
                                                   const ordered_json& p_jNew) {
    // The capture copies the JSON value behind the reference, so the temporary built from an
    // argument such as 500 may end with the call. The names are kept as bare pointers and must
    // outlive the table, as string literals do.
    return [=](ordered_json j) {
        firstValue(j, p_szName)[p_szMember] = p_jNew;
        return j.dump();
    };
}

std::function<std::string(ordered_json)> withWindow(const char* p_szStart, const char* p_szEnd) {
    return [=](ordered_json j) {
        // Replaces the whole window of scheme 2. Two pairs that each begin with a string become a
        // JSON object, not a list of lists.
        j["schemes"][2]["window"] = {{"start", p_szStart}, {"end", p_szEnd}};
        return j.dump();
    };
}

// The text with its first p_szFrom replaced: members given twice cannot be
// built as a document, only written.
std::function<std::string(ordered_json)> edited(const char* p_szFrom, const char* p_szTo) {
    return [=](ordered_json j) {
        // The dump is compact and ordered_json keeps the members in the order they were written,
        // so a search text such as "value":40} can match byte for byte. With ordinary json the
        // members would be sorted by name.
        std::string strText = j.dump();
        const size_t nAt = strText.find(p_szFrom);
        // A search text that is not found has to fail loudly, or the row would hand on the good
        // export unspoiled.
        if (nAt == std::string::npos) throw std::runtime_error(p_szFrom);
        return strText.replace(nAt, strlen(p_szFrom), p_szTo);
    };
}

// Balanced brackets, so nested(3) gives [[[]]]: the text is well formed and only its depth can be
// refused.
std::string nested(size_t p_nDepth) {
    return std::string(p_nDepth, '[') + std::string(p_nDepth, ']');
}

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> kRefusals = {
        {"value out of range", withValue("brightness", "value", 500),
         "scheme 0 brightness (34): 500", Judge::Camera},
        {"unknown choice name", withValue("mirror", "choice", "sideways"),
         "\"sideways\" is not one of the choices", Judge::Camera},
        {"overnight window", withWindow("22:00", "06:00"),
         "scheme 2: window 22:00-06:00: its start is not before its end", Judge::Camera},
        {"another device type",
         [](ordered_json j) {
             j["device"]["type"] = 99;
             return j.dump();
         },
         "the preset is for device type 99, this camera is a camera", Judge::Camera},
        {"a dome's preset",
         [](ordered_json j) {
             // Unlike 99 above, type 4 has a name, so the reason says "a dome" instead of giving
             // the number.
             j["device"]["type"] = 4;
             return j.dump();
         },
         "the preset is for a dome, this camera is a camera", Judge::Camera},
        {"newer format version",
         [](ordered_json j) {
             j["version"] = 2;
             return j.dump();
         },
         "format version 2 is newer", Judge::Format},
        {"truncated file", [](ordered_json j) { return j.dump().substr(0, 700); },
         "not a JSON document: the text ends at line 1, column 701", Judge::Format},
        {"broken UTF-8",
         [](ordered_json j) {
             std::string strText = j.dump();
             // The byte C3 opens a two-byte character and needs a byte from 80 to BF after it; 28
             // is a plain bracket. The text is spoiled after the dump because dump() itself throws
             // on a string that is not UTF-8.
             return strText.replace(strText.find("brightness"), 1, "\xc3\x28");
         },
         "not a JSON document: a byte that is not UTF-8 at line 1", Judge::Format},
        {"10 MB file",
         [](ordered_json j) {
             // 10 << 20 is 10,485,760 bytes. The document stays valid JSON, so nothing but its
             // size is at fault.
             j["device"]["product"] = std::string(10 << 20, 'x');
             return j.dump();
         },
         "larger than a preset can be", Judge::ReaderOnly},
        {"10,000-deep nesting",
         [](ordered_json j) {
             std::string strText = j.dump();
             // "layout": is 9 characters long with its quotes and colon, so the replacement starts
             // at the member's value and takes the place of two characters there.
             return strText.replace(strText.find("\"layout\":") + 9, 2, nested(10000));
         },
         "nests deeper than a preset does", Judge::Format},
        {"number where a string stands", withValue("contrast", "name", 5),
         ".name is number, not a string", Judge::Format},
        {"string where a number stands", withValue("contrast", "value", "50"),
         ".value is string, not a whole number", Judge::Format},
        {"a member given twice", edited("\"value\":40}", "\"value\":1000,\"value\":42}"),
         "schemes[0].values[0].value is given twice", Judge::Format},
        {"the schemes given twice", edited("\"schemes\":[", "\"schemes\":[],\"schemes\":["),
         "schemes is given twice", Judge::Format},
        {"a key given twice in one scheme",
         edited("{\"id\":34,\"name\":\"brightness\",\"value\":40},",
                "{\"id\":34,\"name\":\"brightness\",\"value\":40},"
                "{\"id\":34,\"name\":\"brightness\",\"value\":41},"),
         "schemes[0].values[1]: key 34 is given twice in the scheme (also at values[0])",
         Judge::ReaderOnly},
        {"a start past the day", withWindow("25:00", "24:00"),
         "schemes[2].window.start \"25:00\" is not a time 00:00 to 23:59", Judge::Format},
        {"a start at 24:00", withWindow("24:00", "24:00"),
         "schemes[2].window.start \"24:00\" is not a time 00:00 to 23:59", Judge::Format},
        {"an end of 99:99", withWindow("08:00", "99:99"),
         "schemes[2].window.end \"99:99\" is not a time 00:00 to 24:00", Judge::Format},
        {"minute 60", withWindow("08:00", "12:60"),
         "schemes[2].window.end \"12:60\" is not a time 00:00 to 24:00", Judge::Format},
        {"past midnight", withWindow("08:00", "24:01"),
         "schemes[2].window.end \"24:01\" is not a time 00:00 to 24:00", Judge::Format},
        {"a --schemes scheme the file lacks", [](ordered_json j) { return j.dump(); },
         "scheme 7 is not in the preset", Judge::Camera,
         presets::ImportOptions{false, false, {{7}}}},
    };
    return kRefusals;
}

using PresetRefusalTest = PresetsTest;

TEST_F(PresetRefusalTest, EachIsRefusedWithItsReasonAndChangesNoByte) {
    tuneSchemes();
    const ordered_json jGood = ordered_json::parse(presets::writePreset(exported()));
    for (const Refusal& stCase : refusals()) {
        SCOPED_TRACE(stCase.name);
        const std::string strPath = scratch("bad.json");
        root->write("/tmp/bad.json", stCase.make(jGood));
        // Taken after the bad text is written, so that the test's own file does not count as a
        // change.
        const Files mapBefore = everything();
        presets::Preset stPreset;
        std::string strText, strWhy;
        sensorctl::Reason stWhy;
        // A row can stop at three stages: reading the text, reading the preset from it, and
        // importing it. strWhy ends up with the reason of the stage that refused: the first fills
        // it directly, the other two through the branches below.
        const bool bText = presets::readPresetText(strPath, strText, strWhy);
        if (bText && !presets::readPreset(strText, stPreset, stWhy)) {
            strWhy = stWhy.text;
        } else if (bText) {
            const presets::ImportResult stResult =
                presets::importPreset(*ctrl, style(), stPreset, stCase.options);
            EXPECT_FALSE(stResult.ok);
            EXPECT_TRUE(stResult.written.empty());
            strWhy = stResult.why.text;
        }
        EXPECT_NE(std::string::npos, strWhy.find(stCase.reason)) << strWhy;
        EXPECT_TRUE(mapBefore == everything()) << "a refusal changed a file";
        EXPECT_FALSE(root->exists(presets::kJournalPath));
    }
}

TEST_F(PresetRefusalTest, ForceTakesAnotherDeviceTypeAndDryRunChangesNothing) {
    tuneSchemes();
    presets::Preset stPreset = exported();
    stPreset.deviceType = 99;
    // Scheme 3's brightness is 43 in the tuned camera, which gives the line "43 -> 77" expected
    // below.
    stPreset.schemes[3].values[0].value = 77;
    const Files mapBefore = everything();
    // The members are dry run, force and the schemes to take. Force is needed in both runs, as
    // type 99 is refused without it.
    presets::ImportOptions stDry{true, true, {{3}}};
    const presets::ImportResult stDryRun = presets::importPreset(*ctrl, style(), stPreset, stDry);
    ASSERT_TRUE(stDryRun.ok) << stDryRun.why.text;
    // The whole list is compared, so a line for another scheme, or for a value that stays the
    // same, would fail too.
    EXPECT_EQ(std::vector<std::string>{"scheme 3 brightness (34): 43 -> 77"}, stDryRun.changes);
    EXPECT_TRUE(mapBefore == everything()) << "a dry run changed a file";
    const presets::ImportResult stForced =
        presets::importPreset(*ctrl, style(), stPreset, {false, true, {{3}}});
    ASSERT_TRUE(stForced.ok) << stForced.why.text;
    EXPECT_EQ(std::vector<uint32_t>{3}, stForced.written);
}

// The schema says what the reader reads: a row the format refuses fails both,
// and a row only this camera refuses passes both.
TEST_F(PresetRefusalTest, TheSchemaJudgesEveryRowAsTheReaderDoes) {
    tuneSchemes();
    const ordered_json jGood = ordered_json::parse(presets::writePreset(exported()));
    for (const Refusal& stCase : refusals()) {
        if (Judge::ReaderOnly == stCase.judge) continue;
        SCOPED_TRACE(stCase.name);
        const std::string strText = stCase.make(jGood);
        presets::Preset stPreset;
        sensorctl::Reason stWhy;
        const bool bRead = presets::readPreset(strText, stPreset, stWhy);
        // Two checks tie three verdicts together. Minute 60 must fail the reader and so the
        // schema; brightness 500 must pass both, because its range is the camera's to judge.
        EXPECT_EQ(Judge::Camera == stCase.judge, bRead) << stWhy.text;
        EXPECT_EQ(bRead, matchesSchema(strText, scratch("row.json")));
    }
}

// A dry run that passes is an import that is taken: both give one verdict on
// every row and on every file of the reader's fuzz corpus.
TEST_F(PresetRefusalTest, DryRunAndImportGiveOneVerdict) {
    tuneSchemes();
    stop();
    // Kept so that the camera can be put back after each preset it takes.
    const Files mapTuned = flash();
    start();
    const ordered_json jGood = ordered_json::parse(presets::writePreset(exported()));
    std::vector<std::pair<std::string, std::string>> vecTexts;
    // The rows' own options are not carried over: both runs below use no force and name no
    // schemes. The row that asks for scheme 7 is therefore just the good export here.
    for (const Refusal& stCase : refusals()) vecTexts.emplace_back(stCase.name, stCase.make(jGood));
    // The order of the files is unspecified, which does no harm as long as each text meets the
    // same tuned camera.
    for (const auto& objEntry : std::filesystem::directory_iterator(PRESET_CORPUS)) {
        std::string strText, strWhy;
        ASSERT_TRUE(presets::readPresetText(objEntry.path().string(), strText, strWhy)) << strWhy;
        vecTexts.emplace_back(objEntry.path().filename().string(), strText);
    }
    int nTaken = 0;
    for (const auto& [strName, strText] : vecTexts) {
        SCOPED_TRACE(strName);
        presets::Preset stPreset;
        sensorctl::Reason stWhy;
        // A text the reader refuses never becomes a preset, so there are no two verdicts to
        // compare.
        if (!presets::readPreset(strText, stPreset, stWhy)) continue;
        // The dry run has to come first: after the real import it would be judging a camera
        // already changed.
        const presets::ImportResult stDry =
            presets::importPreset(*ctrl, style(), stPreset, {true, false, {}});
        const presets::ImportResult stReal =
            presets::importPreset(*ctrl, style(), stPreset, {false, false, {}});
        EXPECT_EQ(stDry.ok, stReal.ok) << stDry.why.text << " / " << stReal.why.text;
        EXPECT_EQ(stDry.why.text, stReal.why.text);
        if (!stReal.ok) continue;
        ++nTaken;
        // The files are put back while the module is stopped, and the start then reads them, so
        // the next text meets the tuned values and not those just imported.
        stop();
        putFlash(mapTuned);
        start();
    }
    // Without a single taken preset the loop would have compared refusals only.
    EXPECT_LT(0, nTaken) << "the corpus holds presets this camera takes";
}

}  // namespace
