// The routes that word the page and mark its unsaved values, over a camera
// whose texts sensorctl handed to the module.
#include <gtest/gtest.h>

#include "DeviceRoot.h"
#include "LangRoutes.h"
#include "SensorctlSession.h"
#include "sensor.h"

namespace {

// Requests skip HTTP: get() looks a route up in the table and calls its handler directly, so an
// ApiError reaches the test as an exception.
class PageRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        openSensorctlSession(session, root.dir());
        // A fatal assertion in a helper ends only the helper, so SetUp has to look for it and stop
        // before it builds routes on a session that did not open.
        ASSERT_FALSE(HasFailure());
        routes = langRoutes(session, "zh-CN");
        for (ApiRoute& route : savedRoutes(session)) routes.push_back(std::move(route));
    }
    // The route's answer, as the server would send it.
    Json get(const std::string& p_strPath, const std::string& p_strLang = "") {
        ApiRequest objReq;
        if (!p_strLang.empty()) objReq.query["lang"] = p_strLang;
        for (const ApiRoute& route : routes)
            if (route.method == "GET" && route.path == p_strPath) return route.handler(objReq);
        ADD_FAILURE() << "no route " << p_strPath;
        return Json();
    }
    // An unknown id gives a null Json, so the comparison that uses it fails.
    static Json param(const Json& p_texts, int p_nId) {
        for (const Json& param : p_texts["params"])
            if (param["id"] == p_nId) return param;
        return Json();
    }

    // Members are destroyed in reverse order: the routes before the session they were made from,
    // and the session before the root it was opened on.
    DeviceRoot root{DeviceRoot::Sample};
    sensorctl::Session session;
    std::vector<ApiRoute> routes;
};

TEST_F(PageRoutesTest, TextsComeInTheAskedLanguageTheDefaultOrTheModulesFirst) {
    EXPECT_EQ((Json{{{"id", 1}, {"tag", "en"}, {"name", "English"}},
                    {{"id", 2}, {"tag", "zh-CN"}, {"name", "简体中文"}}}),
              get("/api/languages")["languages"]);
    // No language gives the default named in SetUp, "en" is matched as a tag and "2" as an id; 77
    // is no record's id and falls back to the first record.
    const struct {
        const char* lang;
        const char* tag;
        const char* brightness;
        const char* save;
    } kCases[] = {
        {"", "zh-CN", "亮度", "保存"},
        {"en", "en", "Brightness", "Save to flash"},
        {"2", "zh-CN", "亮度", "保存"},
        {"77", "en", "Brightness", "Save to flash"},  // the module's first record
    };
    for (const auto& c : kCases) {
        const Json texts = get("/api/texts", c.lang);
        EXPECT_EQ(c.tag, texts["language"]["tag"]) << c.lang;
        EXPECT_EQ(c.brightness, param(texts, 34)["label"]["text"]) << c.lang;
        EXPECT_EQ(c.save, texts["common"]["save"]) << c.lang;
        EXPECT_EQ(Json::array(), texts["missing"]) << c.lang;
    }
    const Json texts = get("/api/texts", "en");
    EXPECT_EQ("White balance", texts["tabs"][3]["label"]["text"]);
    EXPECT_EQ("wb", texts["tabs"][3]["key"]);
    EXPECT_EQ("High", param(texts, 2528)["choices"][2]["label"]["text"]);
    EXPECT_EQ("min", param(texts, 8002)["unit"]);
    // A number without a record falls back, but a tag without one is refused with status 400.
    try {
        get("/api/texts", "klingon");
        ADD_FAILURE() << "an unknown tag was taken";
    } catch (const ApiError& e) {
        EXPECT_EQ(400, e.status);
    }
}

TEST_F(PageRoutesTest, AfterAFactoryResetTheTextsAreFilledAgain) {
    ASSERT_TRUE(session.controller().resetParameters());
    EXPECT_EQ("亮度", param(get("/api/texts"), 34)["label"]["text"]);
}

TEST_F(PageRoutesTest, SavedValuesFollowTheSchemeFileNotTheCache) {
    ISensorController& objCtrl = session.controller();
    EXPECT_EQ(50, get("/api/saved")["values"]["34"]);  // no file yet: the factory values
    // The new value is not in the scheme file yet: the route goes on answering 50 until flush()
    // writes it out.
    ASSERT_EQ(0, objCtrl.setParameter(34, 70, true));
    EXPECT_EQ(50, get("/api/saved")["values"]["34"]);
    ASSERT_EQ(0, objCtrl.flush());
    EXPECT_EQ(70, get("/api/saved")["values"]["34"]);
    ASSERT_TRUE(objCtrl.setParamMode(0));
    // This scheme number selects the factory values: the answer is 50 again although 70 was
    // flushed.
    ASSERT_TRUE(objCtrl.setParamScheme((int)g_stSysConf.nSchemeSum));
    const Json saved = get("/api/saved");
    EXPECT_TRUE(saved["factory"]);
    EXPECT_EQ(50, saved["values"]["34"]);
}

}  // namespace
