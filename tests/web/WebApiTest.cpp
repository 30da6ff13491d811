// The settings page's JSON API, served in this process over a fresh camera:
// every endpoint's answers, and bad requests that must change nothing.
#include <gtest/gtest.h>

#include <mutex>
#include <httplib.h>
#include <tinyxml.h>

#include <map>
#include <thread>

#include "ServedCamera.h"
#include "TreeSnapshot.h"

namespace {

// Parameters as the module's own style text declares them: elements with an id and a value.
int declaredParams(const TiXmlElement* p_pElem) {
    // Counts the elements in p_pElem's sibling chain and, by recursion, everything below each of
    // them. A null pointer skips the loop and gives 0, which ends the recursion at an element
    // without children. For example, a group without an id that holds two children with both
    // attributes gives 0 + 2 = 2.
    int n = 0;
    for (; p_pElem; p_pElem = p_pElem->NextSiblingElement())
        n += (p_pElem->Attribute("id") && p_pElem->Attribute("value") ? 1 : 0) +
             declaredParams(p_pElem->FirstChildElement());
    return n;
}

using WebApiTest = ServedCamera;

TEST_F(WebApiTest, StyleTreeHoldsEveryParameterOfTheModulesStyle) {
    const Json style = get("/api/style");
    EXPECT_EQ("camera", style["device"]);
    TiXmlDocument objDoc;
    // The raw style text is parsed here independently of the JSON tree, so the two answers can be
    // checked against each other. A parse error ends the test before the comparison, as the count
    // would mean nothing on a broken document.
    objDoc.Parse(get("/api/style/raw")["xml"].get<std::string>().c_str());
    ASSERT_FALSE(objDoc.Error());

    // nParams counts entries, not names: a name listed under two tabs adds 2 here but leaves one
    // entry in mapByName, the later one.
    int nParams = 0;
    std::map<std::string, Json> mapByName;
    for (const Json& tab : style["tabs"]) {
        EXPECT_FALSE(tab["key"].get<std::string>().empty());
        for (const Json& param : tab["params"]) {
            ++nParams;
            // Each parameter repeats the key of the tab that holds it, so it can be placed even
            // when taken out of the tree.
            EXPECT_EQ(tab["key"], param["tab"]);
            mapByName[param["name"]] = param;
        }
    }
    EXPECT_EQ(declaredParams(objDoc.RootElement()), nParams);
    // The reference stays valid while later lookups may add entries to the map, since std::map
    // never moves its elements.
    const Json& brightness = mapByName["brightness"];
    EXPECT_EQ(34, brightness["id"]);
    EXPECT_EQ("slider", brightness["type"]);
    EXPECT_EQ(50, brightness["current"]);
    EXPECT_EQ(50, brightness["factory"]);
    EXPECT_EQ((Json{{"min", 0}, {"max", 100}}), brightness["range"]);
    EXPECT_EQ("combo", mapByName["mirror"]["type"]);
    EXPECT_EQ(4u, mapByName["mirror"]["choices"].size());
}

// The page's reads tell no open page anything; a set tells them its keys.
TEST_F(WebApiTest, ThePagesReadsPublishNothingAndASetItsKeys) {
    // The callback writes into these two locals, and a change may be reported from a thread other
    // than the test's, so both sides take the mutex.
    std::vector<sensorctl::Change> vecChanges;
    std::mutex mtx;
    api->subscribe([&](const sensorctl::Change& p_stChange) {
        std::lock_guard<std::mutex> guard(mtx);
        vecChanges.push_back(p_stChange);
    });
    // Each of these answers is thrown away: the reads are made only so that a change published by
    // one of them would end up in vecChanges and break the count below.
    for (const char* szRead :
         {"/api/style", "/api/params", "/api/params?keys=34,contrast", "/api/schemes",
          "/api/status", "/api/mode", "/api/scheme", "/api/isp-log?after=0"})
        get(szRead);
    // One pair is named by number and one by name, to show that both forms end up as numeric ids
    // in the published change.
    post("/api/params",
         {{"pairs", {{{"key", 34}, {"value", 70}}, {{"key", "contrast"}, {"value", 20}}}}});
    // The lock is taken only after the post has been answered. Held across the request, it could
    // block the callback, which needs the same mutex to record the change.
    std::lock_guard<std::mutex> guard(mtx);
    std::string strKinds;
    for (const sensorctl::Change& stChange : vecChanges) strKinds += stChange.kind + " ";
    // Two pairs in one request must give one change, not two. This is an ASSERT because the lines
    // below read element 0, which does not exist when nothing was published; the kinds are printed
    // to show what came instead.
    ASSERT_EQ(1u, vecChanges.size()) << strKinds;
    EXPECT_EQ("values", vecChanges[0].kind);
    std::vector<uint32_t> vecKeys;
    for (const sensorctl::KeyValue& stValue : vecChanges[0].params) vecKeys.push_back(stValue.id);
    // The order counts as well: 34 was sent first and "contrast", whose id is 2353, second.
    EXPECT_EQ((std::vector<uint32_t>{34, 2353}), vecKeys);
}

// The page checks a window as it is typed by the camera's rule, not its own.
TEST_F(WebApiTest, TheStyleCarriesTheWindowRule) {
    // The whole object is compared, so a member added, dropped or changed in the rule fails the
    // test, not just a wrong number.
    EXPECT_EQ(Json::parse(R"({"enable":8000,"keys":[8001,8002,8003,8004],"dayEnd":2400,
                              "lastMinute":59})"),
              get("/api/style")["window"]);
}

TEST_F(WebApiTest, SetKeepsPreviewDoesNotAndRestorePutsTheKeptValueBack) {
    // Three places are checked after a kept set: the answer to the request, the simulated ISP and
    // a later read. The later steps depend on 70 being the kept value.
    EXPECT_EQ(70, setPair("brightness", 70)["params"][0]["value"]);
    EXPECT_EQ(70u, isp_sim::value(34));
    EXPECT_EQ(70, value("34"));

    // The false makes this a preview: the ISP runs with 20 while a read still gives the kept 70.
    // The key is given as a number here and as a name elsewhere, and both reach the same
    // parameter.
    EXPECT_EQ(20, setPair(34, 20, false)["params"][0]["value"]);
    EXPECT_EQ(20u, isp_sim::value(34));
    EXPECT_EQ(70, value("brightness"));
    // Restore takes no value from the client. It answers with the kept 70, and the ISP has to
    // follow from 20 back to 70.
    EXPECT_EQ(70, post("/api/restore", {{"key", "brightness"}})["params"][0]["value"]);
    EXPECT_EQ(70u, isp_sim::value(34));

    // A choice by its name, and several pairs at once.
    post("/api/params",
         {{"pairs",
           {{{"key", "mirror"}, {"value", "both"}}, {{"key", "contrast"}, {"value", 60}}}}});
    // The choice was sent as the word "both" and reads back as its number, 3.
    EXPECT_EQ(3, value("mirror"));
    EXPECT_EQ(60, value("contrast"));
    // Adds up the parameters of every tab, to show that a read without a key list returns as many
    // entries as the style tree holds.
    size_t nStyled = 0;
    const Json style = get("/api/style");
    for (const Json& tab : style["tabs"]) nStyled += tab["params"].size();
    EXPECT_EQ(nStyled, get("/api/params")["params"].size());
}

TEST_F(WebApiTest, LogsShowWhatReachedTheIspAndTheVideoModuleOnce) {
    // Both positions are taken before the set, so the reads below start after whatever opening the
    // camera has already logged.
    const uint64_t nIsp = get("/api/isp-log")["next"];
    const uint64_t nVideo = get("/api/video-log")["next"];
    setPair("mirror", 1);

    const Json isp = get("/api/isp-log?after=" + std::to_string(nIsp));
    const std::string strIsp = isp["entries"].dump();
    EXPECT_NE(std::string::npos, strIsp.find("SET 2384")) << strIsp;
    // Reading on from the position just returned must give nothing, or a page that polls the log
    // would show the same lines twice.
    EXPECT_EQ(
        0u,
        get("/api/isp-log?after=" + std::to_string(isp["next"].get<uint64_t>()))["entries"].size());
    // A count from an earlier server reads again from the first line.
    const Json again = get("/api/isp-log?after=99999999");
    // The position asked for is far past the end, so the log is read from its start. The next
    // position then equals the number of entries returned, which would not hold if any early line
    // were left out.
    EXPECT_EQ(again["next"].get<uint64_t>(), again["entries"].size());
    const std::string strVideo =
        get("/api/video-log?after=" + std::to_string(nVideo))["entries"].dump();
    // The same id, 2384, must show up in the video module's log too, as the set passes through
    // both.
    EXPECT_NE(std::string::npos, strVideo.find("2384")) << strVideo;
}

TEST_F(WebApiTest, FlushKeepsTheSchemeForTheNextStartAndLastDropsUnsavedChanges) {
    // 70 is flushed and 80 is not, so going back to the last saved state must give 70. If the
    // second set were missing, the check would pass without proving that anything was dropped.
    setPair("brightness", 70);
    post("/api/flush", Json::object());
    setPair("brightness", 80);
    post("/api/last", Json::object());
    EXPECT_EQ(70, value("brightness"));
    EXPECT_EQ(70u, isp_sim::value(34));

    // The root is copied into a string of its own before close(), because it is needed to open the
    // next camera after the session has been closed.
    const std::string strRoot = session.root();
    close();
    // The second camera starts over the same root, so 70 can only come from what the flush stored
    // there; the factory value is 50.
    open(cameraOptions(strRoot));
    EXPECT_EQ(70, value("brightness"));
}

TEST_F(WebApiTest, ResetBringsBackTheFactoryValues) {
    setPair("brightness", 70);
    // The flush comes before the reset so that the reset has a stored 70 to overcome, not just an
    // unsaved change.
    post("/api/flush", Json::object());
    post("/api/reset", Json::object());
    EXPECT_EQ(50, value("brightness"));
    EXPECT_EQ(50u, isp_sim::value(34));
    EXPECT_EQ(0, get("/api/scheme")["scheme"]);
}

TEST_F(WebApiTest, ModeSchemeAndClockAreReadAndSelected) {
    // This first read depends on the fresh camera that the fixture gives each test; the mode is
    // changed only afterwards.
    EXPECT_EQ("auto", get("/api/mode")["mode"]);
    post("/api/mode", {{"mode", "fixed"}});
    EXPECT_EQ("fixed", get("/api/mode")["mode"]);
    post("/api/scheme", {{"scheme", 1}});
    EXPECT_EQ(1, get("/api/scheme")["scheme"]);
    const Json schemes = get("/api/schemes");
    EXPECT_EQ(1, schemes["current"]);
    EXPECT_FALSE(schemes["windows"].empty());
    EXPECT_FALSE(schemes["reason"].get<std::string>().empty());

    post("/api/clock", {{"time", "09:30"}});
    // The clock is set with hours and minutes and reads back with seconds, so "09:30" becomes
    // "09:30:00". The exact match needs the clock to stand still between the two requests.
    EXPECT_EQ("09:30:00", get("/api/status")["schemes"]["time"]);
}

// One request that has to be refused. The cases are filled in by position, so a new member belongs
// at the end with a default, as type and headers have; otherwise the values of every row shift.
struct BadRequest {
    const char* what;
    std::string method;
    std::string path;
    std::string body;
    int status;
    const char* reason;  // part of the answer's error text
    std::string type = "application/json";
    httplib::Headers headers = {};
};

// GoogleTest prints a parameter through this operator. Without it, a failing case would be shown
// as the raw bytes of the struct.
std::ostream& operator<<(std::ostream& p_os, const BadRequest& p_case) {
    return p_os << p_case.what;
}

// The brackets are balanced, as in nested(3) giving "[[[]]]", so the text is valid JSON and can be
// refused for its depth alone.
std::string nested(int p_nLevels) {
    return std::string(p_nLevels, '[') + std::string(p_nLevels, ']');
}

// Wraps ready-made JSON items unchecked, which lets the cases pass broken ones. An empty string
// gives {"pairs":[]}, the request without any pair.
std::string pairs(const std::string& p_strItems) { return "{\"pairs\":[" + p_strItems + "]}"; }

// Each row breaks one rule and keeps the rest of the request acceptable, so that the status and
// reason point at that rule. The 10 MB body, for instance, is all spaces and must be refused for
// its size with 413 before its content matters. The reason is only a part of the error text, so
// the wording around it may change. Descriptions must stay distinct after all but letters and
// digits become '_', because they turn into test names.
const BadRequest kBadRequests[] = {
    {"malformed JSON", "POST", "/api/params", "{\"pairs\":", 400, "malformed JSON"},
    {"10 MB body", "POST", "/api/params", std::string(10 * 1024 * 1024, ' '), 413, "larger than"},
    {"broken UTF-8", "POST", "/api/params", pairs("{\"key\":\"bright\xff\xfe\",\"value\":1}"), 400,
     "UTF-8"},
    {"deeply nested JSON", "POST", "/api/params", nested(30000), 400, "nested deeper"},
    {"not an object", "POST", "/api/params", "[1,2]", 400, "object"},
    // The library would keep the last one: the first pair would be dropped unseen.
    {"a member given twice", "POST", "/api/params",
     "{\"pairs\":[{\"key\":34,\"value\":1}],\"pairs\":[{\"key\":35,\"value\":1}]}", 400,
     "the member \"pairs\" is given twice"},
    {"a pair's value given twice", "POST", "/api/params",
     pairs("{\"key\":\"brightness\",\"value\":101,\"value\":70}"), 400,
     "the member \"pairs[0].value\" is given twice"},
    {"key outside the map", "POST", "/api/params", pairs("{\"key\":99999,\"value\":1}"), 400,
     "unknown key"},
    {"misspelt key", "POST", "/api/params", pairs("{\"key\":\"brightnes\",\"value\":1}"), 400,
     "brightness"},
    {"value not a number", "POST", "/api/params",
     pairs("{\"key\":\"brightness\",\"value\":\"abc\"}"), 400, "abc"},
    {"value out of range", "POST", "/api/params", pairs("{\"key\":\"brightness\",\"value\":101}"),
     400, "100"},
    {"fraction", "POST", "/api/params", pairs("{\"key\":\"brightness\",\"value\":1.5}"), 400,
     "whole number"},
    {"number past any double", "POST", "/api/params",
     pairs("{\"key\":\"brightness\",\"value\":1e400}"), 400, "too large"},
    {"value as a list", "POST", "/api/params", pairs("{\"key\":\"brightness\",\"value\":[1]}"), 400,
     "whole number"},
    {"no such choice", "POST", "/api/params", pairs("{\"key\":\"mirror\",\"value\":7}"), 400,
     "choices"},
    {"one bad pair of two", "POST", "/api/params",
     pairs("{\"key\":\"brightness\",\"value\":70},{\"key\":\"contrast\",\"value\":101}"), 400,
     "contrast"},
    {"a second pair hidden in a key", "POST", "/api/params",
     pairs("{\"key\":\"brightness=70 contrast\",\"value\":1}"), 400, "unknown key"},
    {"a flag as a key", "POST", "/api/params", pairs("{\"key\":\"--json\",\"value\":1}"), 400,
     "unknown key"},
    {"no pairs", "POST", "/api/params", pairs(""), 400, "pairs"},
    {"unknown field", "POST", "/api/params", "{\"pairs\":[{\"key\":34,\"value\":1}],\"kep\":true}",
     400, "unknown field"},
    {"pair without value", "POST", "/api/params", pairs("{\"key\":34}"), 400, "value"},
    {"keep not a flag", "POST", "/api/params", "{\"pairs\":[{\"key\":34,\"value\":1}],\"keep\":1}",
     400, "keep"},
    {"keys not UTF-8", "GET", "/api/params?keys=%FF", "", 400, "unknown key"},
    {"unknown key to read", "GET", "/api/params?keys=brightness,nothing", "", 400, "unknown key"},
    {"restore outside the map", "POST", "/api/restore", "{\"key\":99999}", 400, "unknown key"},
    {"mode sideways", "POST", "/api/mode", "{\"mode\":\"sideways\"}", 400, "sideways"},
    {"scheme past the factory set", "POST", "/api/scheme", "{\"scheme\":99}", 400, "factory"},
    {"negative scheme", "POST", "/api/scheme", "{\"scheme\":-1}", 400, "-1"},
    {"scheme as a text", "POST", "/api/scheme", "{\"scheme\":\"1\"}", 400,
     "scheme must be a whole number, not \"1\""},
    {"scheme as a flag", "POST", "/api/scheme", "{\"scheme\":true}", 400, "whole number"},
    {"mode as a number", "POST", "/api/mode", "{\"mode\":1}", 400,
     "mode must be a word in quotes, not 1"},
    {"key as a list", "POST", "/api/restore", "{\"key\":[34]}", 400, "key must be a name"},
    {"time as a number", "POST", "/api/clock", "{\"time\":930}", 400, "time must be"},
    {"hour 25", "POST", "/api/clock", "{\"time\":\"25:00\"}", 400, "time of day"},
    {"flush with a field", "POST", "/api/flush", "{\"now\":true}", 400, "unknown field"},
    {"log line not a number", "GET", "/api/isp-log?after=x", "", 400, "line number"},
    {"body not JSON", "POST", "/api/reset", "{}", 415, "JSON", "text/plain"},
    {"read a change", "GET", "/api/reset", "", 405, "POST"},
    {"change a read", "POST", "/api/status", "{}", 405, "GET"},
    {"no such endpoint", "GET", "/api/nothing", "", 404, "/api/nothing"},
    {"another host name",
     "GET",
     "/api/status",
     "",
     403,
     "loopback",
     "application/json",
     {{"Host", "camera.example:80"}}},
    {"another site",
     "POST",
     "/api/reset",
     "{}",
     403,
     "another site",
     "application/json",
     {{"Origin", "http://camera.example"}}},
};

// A control that does not apply now is set all the same, with a note that says so.
TEST_F(WebApiTest, ASetOfAnInactiveControlIsAnsweredWithANote) {
    const Json answer = post("/api/params", {{"pairs", {{{"key", "shutter"}, {"value", 2}}}}});
    EXPECT_EQ(2, value("shutter"));
    // The count is asserted before the first note is read, and the answer is printed when it
    // differs.
    ASSERT_EQ(1u, answer["notes"].size()) << answer;
    EXPECT_EQ("inactive_applied", answer["notes"][0]["code"]);
    EXPECT_EQ("shutter: applies when exposure_mode is manual or shutter_priority",
              answer["notes"][0]["text"]);
    // With nothing to say, the member is left out altogether, not sent as an empty list.
    EXPECT_FALSE(post("/api/params", {{"pairs", {{{"key", "brightness"}, {"value", 60}}}}})
                     .contains("notes"));
}

// A refusal carries its code and arguments beside the English, so the page can word it.
TEST_F(WebApiTest, ARefusalCarriesItsCodeAndArgumentsBesideTheEnglish) {
    // The expected reason is everything in the answer except "error", which the loop adds.
    // Arguments are texts even where they hold numbers, as "999" does, and "inner" is present only
    // where one refusal wraps another.
    const struct {
        const char* path;
        const char* body;
        const char* error;
        Json reason;  // code, args and inner as sent
    } kCases[] = {
        {"/api/params",
         "{\"pairs\":[{\"key\":\"brightness\",\"value\":999}]}",
         "apply: brightness: 999 is out of range 0..100",
         {{"code", "out_of_range"}, {"args", {{"value", "999"}, {"min", "0"}, {"max", "100"}}}}},
        {"/api/scheme",
         "{\"scheme\":9}",
         "scheme: 9 is out of range 0..4 (4 is the factory set)",
         {{"code", "scheme_range"},
          {"args", {{"factory", "4"}}},
          {"inner",
           {{{"code", "out_of_range"},
             {"args", {{"value", "9"}, {"min", "0"}, {"max", "4"}}},
             {"text", "9 is out of range 0..4"}}}}}},
        {"/api/mode",
         "{\"mode\":1}",
         "mode must be a word in quotes, not 1",
         {{"code", "word"}, {"args", {{"field", "mode"}, {"given", "1"}}}}},
    };
    for (const auto& c : kCases) {
        httplib::Result res = client->Post(c.path, c.body, "application/json");
        // A result without an answer is empty, and reading its status would not be allowed, so the
        // test stops here.
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(400, res->status) << c.path;
        Json expected = c.reason;
        expected["error"] = c.error;
        // Comparing the complete body also catches members that should not be there, such as an
        // "inner" on a plain refusal.
        EXPECT_EQ(expected, Json::parse(res->body)) << c.path;
    }
}

// GoogleTest builds a new fixture for each parameter, so no case sees the camera state left by
// another.
class WebApiBadRequestTest : public WebApiTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(WebApiBadRequestTest, IsRefusedWithItsReasonAndChangesNothing) {
    const BadRequest& c = GetParam();
    // The files and the parameters are recorded first and the call list is cleared last, so calls
    // made by these preparations are not held against the refused request.
    const auto mapBefore = snapshotTree(flash());
    const Json before = get("/api/params");
    isp_sim::clearCalls();

    // Only a POST carries the body and content type. The headers go with both, which is how the
    // foreign Host and Origin cases are sent.
    httplib::Result res = c.method == "GET"
                              ? client->Get(c.path.c_str(), c.headers)
                              : client->Post(c.path.c_str(), c.headers, c.body, c.type.c_str());
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(c.status, res->status) << c.what << ": " << res->body;
    // Every refusal has to be JSON with an "error" text, including the 403, 404, 405, 413 and 415
    // answers; anything else makes the parse throw and fails the case.
    const Json answer = Json::parse(res->body);
    EXPECT_NE(std::string::npos, answer["error"].get<std::string>().find(c.reason))
        << c.what << ": " << res->body;

    EXPECT_EQ(before, get("/api/params")) << c.what;
    EXPECT_EQ(mapBefore, snapshotTree(flash())) << c.what;
    // A call with opt 0 is a SET and fails the case. Other calls are tolerated, since the read of
    // the parameters just above may make some.
    for (const isp_sim::Call& call : isp_sim::calls())
        EXPECT_NE(0, call.opt) << c.what << ": SET " << call.cmd;
}

INSTANTIATE_TEST_SUITE_P(Each, WebApiBadRequestTest, ::testing::ValuesIn(kBadRequests),
                         [](const ::testing::TestParamInfo<BadRequest>& p_info) {
                             // Test names may hold only letters, digits and underscores, so "10 MB
                             // body" becomes "10_MB_body".
                             std::string strName = p_info.param.what;
                             for (char& c : strName)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             // The name must be unique within the suite, or GoogleTest refuses to
                             // register the cases.
                             return strName;
                         });

}  // namespace
