// The routes that word the page and mark its unsaved values, served in this
// process over a camera whose texts sensorctl handed to the module.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "DeviceRoot.h"
#include "LangRoutes.h"
#include "Session.h"
#include "WebServer.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

class PageRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_sim::reset();
        isp_sim::reset();
        sensorctl::SessionOptions stOptions;
        stOptions.root = root.dir();
        stOptions.clock = sensorctl::ClockTime{12, 0, 0};
        std::vector<std::string> vecNotes;
        std::string strError;
        ASSERT_TRUE(session.open(stOptions, vecNotes, strError)) << strError;
        host_sim::setTimeScale(0.01);
        std::vector<ApiRoute> vecRoutes = langRoutes(session, "zh-CN");
        for (ApiRoute& route : savedRoutes(session)) vecRoutes.push_back(std::move(route));
        server = std::make_unique<WebServer>(std::move(vecRoutes));
        ASSERT_TRUE(server->bind("127.0.0.1", 0, strError)) << strError;
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    void TearDown() override {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        session.close();
    }
    Json get(const std::string& p_strPath, int p_nStatus = 200) {
        httplib::Result res = client->Get(p_strPath.c_str());
        EXPECT_TRUE(res) << p_strPath;
        if (!res) return Json();
        EXPECT_EQ(p_nStatus, res->status) << p_strPath << ": " << res->body;
        return Json::parse(res->body);
    }
    static Json param(const Json& p_texts, int p_nId) {
        for (const Json& param : p_texts["params"])
            if (param["id"] == p_nId) return param;
        return Json();
    }

    DeviceRoot root{DeviceRoot::Sample};
    sensorctl::Session session;
    std::unique_ptr<WebServer> server;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(PageRoutesTest, TextsComeInTheAskedLanguageTheDefaultOrTheModulesFirst) {
    EXPECT_EQ((Json{{{"id", 1}, {"tag", "en"}, {"name", "English"}},
                    {{"id", 2}, {"tag", "zh-CN"}, {"name", "简体中文"}}}),
              get("/api/languages")["languages"]);
    const struct {
        const char* query;
        const char* tag;
        const char* brightness;
        const char* save;
    } kCases[] = {
        {"", "zh-CN", "亮度", "保存"},
        {"?lang=en", "en", "Brightness", "Save to flash"},
        {"?lang=2", "zh-CN", "亮度", "保存"},
        {"?lang=77", "en", "Brightness", "Save to flash"},  // the module's first record
    };
    for (const auto& c : kCases) {
        const Json texts = get(std::string("/api/texts") + c.query);
        EXPECT_EQ(c.tag, texts["language"]["tag"]) << c.query;
        EXPECT_EQ(c.brightness, param(texts, 34)["label"]["text"]) << c.query;
        EXPECT_EQ(c.save, texts["common"]["save"]) << c.query;
        EXPECT_EQ(Json::array(), texts["missing"]) << c.query;
    }
    const Json texts = get("/api/texts?lang=en");
    EXPECT_EQ("White balance", texts["tabs"][3]["label"]["text"]);
    EXPECT_EQ("wb", texts["tabs"][3]["key"]);
    EXPECT_EQ("High", param(texts, 2528)["choices"][2]["label"]["text"]);
    EXPECT_EQ("min", param(texts, 8002)["unit"]);
    EXPECT_EQ(400, client->Get("/api/texts?lang=klingon")->status);
}

TEST_F(PageRoutesTest, AfterAFactoryResetTheTextsAreFilledAgain) {
    ASSERT_TRUE(session.controller().resetParameters());
    EXPECT_EQ("亮度", param(get("/api/texts"), 34)["label"]["text"]);
}

TEST_F(PageRoutesTest, SavedValuesFollowTheSchemeFileNotTheCache) {
    ISensorController& objCtrl = session.controller();
    EXPECT_EQ(50, get("/api/saved")["values"]["34"]);  // no file yet: the factory values
    ASSERT_EQ(0, objCtrl.setParameter(34, 70, true));
    EXPECT_EQ(50, get("/api/saved")["values"]["34"]);
    ASSERT_EQ(0, objCtrl.flush());
    EXPECT_EQ(70, get("/api/saved")["values"]["34"]);
    ASSERT_TRUE(objCtrl.setParamMode(0));
    ASSERT_TRUE(objCtrl.setParamScheme((int)g_stSysConf.nSchemeSum));
    const Json saved = get("/api/saved");
    EXPECT_TRUE(saved["factory"]);
    EXPECT_EQ(50, saved["values"]["34"]);
}

}  // namespace
