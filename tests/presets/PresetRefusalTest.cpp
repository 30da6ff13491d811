// A preset that does not fit is refused whole with its reason, and no file
// of the camera changes by a byte.
#include <nlohmann/json.hpp>

#include "PresetsFixture.h"

namespace {

using nlohmann::ordered_json;

struct Refusal {
    const char* name;
    std::function<std::string(ordered_json)> make;  // from a good export to the bad text
    const char* reason;                             // a part of the reason given
    presets::ImportOptions options = {};
};

ordered_json& firstValue(ordered_json& p_j, const char* p_szName) {
    for (ordered_json& jValue : p_j["schemes"][0]["values"])
        if (jValue["name"] == p_szName) return jValue;
    throw std::runtime_error(p_szName);
}

// The good export with one member of scheme 0's value of that name replaced.
std::function<std::string(ordered_json)> withValue(const char* p_szName, const char* p_szMember,
                                                   const ordered_json& p_jNew) {
    return [=](ordered_json j) {
        firstValue(j, p_szName)[p_szMember] = p_jNew;
        return j.dump();
    };
}

std::string nested(size_t p_nDepth) {
    return std::string(p_nDepth, '[') + std::string(p_nDepth, ']');
}

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> kRefusals = {
        {"value out of range", withValue("brightness", "value", 500),
         "scheme 0 brightness (34): 500"},
        {"unknown choice name", withValue("mirror", "choice", "sideways"),
         "\"sideways\" is not one of the choices"},
        {"overnight window",
         [](ordered_json j) {
             j["schemes"][2]["window"] = {{"start", "22:00"}, {"end", "06:00"}};
             return j.dump();
         },
         "scheme 2: window 22:00-06:00: its start is not before its end"},
        {"another device type",
         [](ordered_json j) {
             j["device"]["type"] = 99;
             return j.dump();
         },
         "device type 99"},
        {"newer format version",
         [](ordered_json j) {
             j["version"] = 2;
             return j.dump();
         },
         "format version 2 is newer"},
        {"truncated file", [](ordered_json j) { return j.dump().substr(0, 700); },
         "not a JSON document"},
        {"broken UTF-8",
         [](ordered_json j) {
             std::string strText = j.dump();
             return strText.replace(strText.find("brightness"), 1, "\xc3\x28");
         },
         "not a JSON document"},
        {"10 MB file",
         [](ordered_json j) {
             j["device"]["product"] = std::string(10 << 20, 'x');
             return j.dump();
         },
         "larger than a preset can be"},
        {"10,000-deep nesting",
         [](ordered_json j) {
             std::string strText = j.dump();
             return strText.replace(strText.find("\"layout\":") + 9, 2, nested(10000));
         },
         "nests deeper than a preset does"},
        {"number where a string stands", withValue("contrast", "name", 5),
         ".name is number, not a string"},
        {"string where a number stands", withValue("contrast", "value", "50"),
         ".value is string, not a whole number"},
        {"a --schemes scheme the file lacks", [](ordered_json j) { return j.dump(); },
         "scheme 7 is not in the preset", presets::ImportOptions{false, false, {{7}}}},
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
        const Files mapBefore = everything();
        presets::Preset stPreset;
        std::string strWhy;
        if (presets::readPresetFile(strPath, stPreset, strWhy)) {
            const presets::ImportResult stResult =
                presets::importPreset(*ctrl, style(), stPreset, stCase.options);
            EXPECT_FALSE(stResult.ok);
            EXPECT_TRUE(stResult.written.empty());
            strWhy = stResult.why;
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
    stPreset.schemes[3].values[0].value = 77;
    const Files mapBefore = everything();
    presets::ImportOptions stDry{true, true, {{3}}};
    const presets::ImportResult stDryRun = presets::importPreset(*ctrl, style(), stPreset, stDry);
    ASSERT_TRUE(stDryRun.ok) << stDryRun.why;
    EXPECT_EQ(std::vector<std::string>{"scheme 3 brightness (34): 43 -> 77"}, stDryRun.changes);
    EXPECT_TRUE(mapBefore == everything()) << "a dry run changed a file";
    const presets::ImportResult stForced =
        presets::importPreset(*ctrl, style(), stPreset, {false, true, {{3}}});
    ASSERT_TRUE(stForced.ok) << stForced.why;
    EXPECT_EQ(std::vector<uint32_t>{3}, stForced.written);
}

}  // namespace
