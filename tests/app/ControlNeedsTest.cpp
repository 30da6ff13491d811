// The table of controls that apply only in some modes: every rule matches the
// camera's and the dome's styles, a rule at fault is refused with its reason,
// and list marks what does not apply as the values change.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CameraOptions.h"
#include "ControlNeeds.h"
#include "DeviceRoot.h"
#include "LocalApi.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

using namespace sensorctl;

// Gives the text of the sample device's own table. A file that cannot be opened gives an empty
// string instead of an error here, so the failure shows only where the text is parsed.
std::string tableText() {
    std::ifstream in(std::string(SENSOR_SAMPLE_DEVICE_DIR) + "/" + kControlNeedsFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ControlNeedsTest : public ::testing::TestWithParam<Device> {
  protected:
    // The simulators are reset before the session opens, so it never starts on what an earlier
    // test left in them. A failed ASSERT here makes gtest skip the test body, so the tests can use
    // api and style without checking them.
    void SetUp() override {
        host_sim::reset();
        isp_sim::reset();
        SessionOptions stOptions = cameraOptions(root.dir() + "/cam");
        stOptions.device = GetParam();
        stOptions.deviceGiven = true;
        std::vector<std::string> vecNotes;
        std::string strError;
        ASSERT_TRUE(session.open(stOptions, vecNotes, strError)) << strError;
        api = std::make_unique<LocalApi>(session, "shell");
        ASSERT_TRUE(style.load(session.controller().getUIStyleFile(), strError)) << strError;
    }
    // The name must be one in p_vec, since the search result is dereferenced as it is. The
    // reference points into p_vec and lasts only until that list is reassigned or destroyed.
    const StyleParam& param(const std::vector<StyleParam>& p_vec, const std::string& p_strName) {
        return *std::find_if(p_vec.begin(), p_vec.end(),
                             [&](const StyleParam& p) { return p.name == p_strName; });
    }
    // Members are destroyed in reverse order: api goes before the session it was built on, and the
    // session before the folder that holds its files.
    DeviceRoot root;
    Session session;
    std::unique_ptr<LocalApi> api;
    StyleModel style;
};

// Against the style files as written: the module's style may lack choices the ISP narrowed away.
TEST_P(ControlNeedsTest, EveryRuleOfTheTableMatchesTheStyle) {
    const std::string strFile = std::string(SENSOR_SAMPLE_DEVICE_DIR) +
                                "/hd1/moduleConfig/sensorConfig/style/" +
                                (GetParam() == Device::Dome ? "Style_dome.xml" : "Style.xml");
    std::ifstream in(strFile);
    std::ostringstream text;
    text << in.rdbuf();
    StyleModel written;
    std::string strWhy;
    ASSERT_TRUE(written.load(text.str(), strWhy)) << strFile << ": " << strWhy;
    ControlNeeds mapNeeds;
    std::vector<std::string> vecMissing;
    ASSERT_TRUE(readControlNeeds(tableText(), deviceName(GetParam()), written, mapNeeds, vecMissing,
                                 strWhy))
        << strWhy;
    // A true return is not enough: a choice the style lacks does not fail the read, it is only
    // listed in vecMissing.
    EXPECT_EQ(vecMissing, std::vector<std::string>{});
    const nlohmann::json jTable = nlohmann::json::parse(tableText());
    size_t nRules = 0;
    // A rule without a device counts for both devices, one with a device only for its own. The
    // contains test must come first, because operator[] on a const json object may not be given an
    // absent key.
    for (const nlohmann::json& jRule : jTable["needs"])
        nRules += !jRule.contains("device") || jRule["device"] == deviceName(GetParam());
    // Two rules for one key would share an entry, so five rules with one key repeated would give a
    // size of four.
    EXPECT_EQ(mapNeeds.size(), nRules) << "each rule governs a key of its own";
}

TEST_P(ControlNeedsTest, ListMarksWhatDoesNotApplyAsTheModeChanges) {
    // Each call asks the api again. vecParams is a snapshot and shows a changed mode only once it
    // is reassigned.
    auto list = [&] { return api->list().value; };
    std::vector<StyleParam> vecParams = list();
    EXPECT_TRUE(param(vecParams, "shutter").inactive) << "automatic exposure";
    EXPECT_FALSE(param(vecParams, "max_shutter").inactive);
    EXPECT_FALSE(param(vecParams, "exposure_mode").inactive) << "a control with no rule applies";
    EXPECT_EQ(needsText(param(vecParams, "shutter").needs, vecParams),
              "applies when exposure_mode is manual or shutter_priority");

    Result<SetOutcome> res = api->set({{given("shutter"), given("1/250")}}, true);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.value.applied.size(), 1u) << "applied all the same";
    // Joins code, key and text into one string, so a single comparison checks all three and the
    // number of notes.
    const auto noted = [](const SetOutcome& p_stOut) {
        std::vector<std::string> vecOut;
        for (const Reason& stNote : p_stOut.inactive)
            vecOut.push_back(stNote.code + " " + stNote.args.at("key") + " " + stNote.text);
        return vecOut;
    };
    // The key stands here twice: once from the note's args and once as the start of its text.
    const std::vector<std::string> vecInactive{
        "inactive_applied shutter shutter: applies when exposure_mode is manual or "
        "shutter_priority"};
    EXPECT_EQ(noted(res.value), vecInactive);
    // The page's kept set and ONVIF go through apply, which says so too.
    res = api->apply({{given("shutter"), given("1/250")}}, false);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(noted(res.value), vecInactive);

    res = api->set({{given("exposure_mode"), given("manual")}}, true);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(noted(res.value), std::vector<std::string>{}) << "a control that applies";
    vecParams = list();
    EXPECT_FALSE(param(vecParams, "shutter").inactive);
    EXPECT_TRUE(param(vecParams, "max_shutter").inactive);
    // current holds the choice's number, not its text: 3 for the 1/250 given above. The mode
    // change has not reset it.
    EXPECT_EQ(param(vecParams, "shutter").current, 3) << "the value set while inactive stays";
}

// The device name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, ControlNeedsTest, ::testing::Values(Device::Camera, Device::Dome),
                         [](const auto& p_info) { return deviceName(p_info.param); });

TEST(ControlNeedsTableTest, ARuleAtFaultIsRefusedWithItsReason) {
    DeviceRoot root;
    Session session;
    std::string strWhy;
    // A real style is needed because the second case must get past its key, gain, to fail on mode.
    ASSERT_TRUE(openCamera(session, root.dir() + "/cam", strWhy)) << strWhy;
    StyleModel style;
    ASSERT_TRUE(style.load(session.controller().getUIStyleFile(), strWhy));
    struct Case {
        const char* table;
        const char* why;
    };
    // The first two reasons are the table reader's own; the last two are fragments of the JSON
    // library's messages and depend on its wording.
    for (const Case& c : {
             Case{R"({"needs": [{"key": "shuter", "when": []}]})", "shuter, which the style lacks"},
             Case{R"({"needs": [{"key": "gain", "when": [{"key": "mode", "is": ["on"]}]}]})",
                  "gain depends on mode, which the style lacks"},
             Case{R"({"needs": [{"key": 7}]})", "type must be string"},
             Case{R"({"needs": )", "parse error"},
         }) {
        ControlNeeds mapNeeds;
        std::vector<std::string> vecMissing;
        // Cleared so that the reason from the case before cannot satisfy the search below.
        strWhy.clear();
        EXPECT_FALSE(readControlNeeds(c.table, "camera", style, mapNeeds, vecMissing, strWhy))
            << c.table;
        EXPECT_NE(strWhy.find(c.why), std::string::npos) << c.table << ": " << strWhy;
    }
}

TEST(ControlNeedsTableTest, AChoiceTheStyleLacksIsNamedAndLeftOut) {
    StyleModel style;
    std::string strWhy;
    ASSERT_TRUE(style.load(R"(<style><tab key="t">
        <param id="1" value="0" name="defog" type="switch"><item index="0" name="off"/>
          <item index="1" name="on"/></param>
        <param id="2" value="5" name="defog_level" type="slider" min="0" max="9"/></tab></style>)",
                           strWhy))
        << strWhy;
    ControlNeeds mapNeeds;
    std::vector<std::string> vecMissing;
    // An unknown key refuses the whole table, but an unknown choice only drops out of its
    // condition, so this read succeeds.
    ASSERT_TRUE(readControlNeeds(
        R"({"needs": [{"key": "defog_level", "when": [{"key": "defog", "is": ["on", "maybe"]}]}]})",
        "camera", style, mapNeeds, vecMissing, strWhy))
        << strWhy;
    EXPECT_EQ(vecMissing, std::vector<std::string>{
                              "defog_level depends on defog being maybe, which is not one of its "
                              "choices"});
    // The needs are keyed by the param's id, here 2 for defog_level. Its one condition keeps the
    // item index of "on", which is 1, and nothing for "maybe".
    ASSERT_EQ(mapNeeds[2].size(), 1u);
    EXPECT_EQ(mapNeeds[2][0].values, std::vector<int64_t>{1});
}

}  // namespace
