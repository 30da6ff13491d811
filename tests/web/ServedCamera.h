// A fresh camera whose settings page API, presets included, is served in
// this process, and a client of it.
#ifndef SERVEDCAMERA_H
#define SERVEDCAMERA_H

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <thread>

#include "CameraOptions.h"
#include "DeviceRoot.h"
#include "LocalApi.h"
#include "PresetRoutes.h"
#include "WebApi.h"
#include "WebServer.h"
#include "host_sim.h"
#include "isp_sim.h"

using sensorctl::LocalApi;
using sensorctl::Session;
using sensorctl::SessionOptions;

// A test may call close() and then open() on the same root to start the camera again; TearDown's
// close() ends whichever one is running.
class ServedCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        // The simulators' state is shared by the whole process, so what an earlier test set is
        // cleared before the session opens.
        host_sim::reset();
        isp_sim::reset();
        open(cameraOptions(root.dir() + "/camera"));
    }
    void TearDown() override { close(); }

    void open(const SessionOptions& p_stOptions) {
        std::vector<std::string> vecNotes;
        std::string strError;
        ASSERT_TRUE(session.open(p_stOptions, vecNotes, strError)) << strError;
        // The sensor thread's turns need not take real seconds here.
        host_sim::setTimeScale(0.01);
        api = std::make_unique<LocalApi>(session, "serve");
        std::vector<ApiRoute> vecRoutes = apiRoutes(*api);
        for (ApiRoute& route : presetRoutes(*api)) vecRoutes.push_back(std::move(route));
        server = std::make_unique<WebServer>(std::move(vecRoutes));
        server->addRawRoute(presetDownload(*api));
        // Port 0 lets the system pick a free port, which server->port() then gives to the client.
        ASSERT_TRUE(server->bind("127.0.0.1", 0, strError)) << strError;
        // run() does not return while it serves, so it gets its own thread; the loop below holds
        // the test back until requests can be answered.
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    // The order matters: stop() lets run() return so that the join can end, then the server goes
    // before the api its routes were built on, and the api before the session. The checks let this
    // run twice, or after an open() that failed halfway.
    void close() {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        client.reset();
        server.reset();
        api.reset();
        session.close();
    }

    // Without any answer the test is marked as failed and goes on with a null Json.
    Json get(const std::string& p_strPath, int p_nStatus = 200) {
        httplib::Result res = client->Get(p_strPath.c_str());
        EXPECT_TRUE(res) << p_strPath;
        if (!res) return Json();
        EXPECT_EQ(p_nStatus, res->status) << p_strPath << ": " << res->body;
        return Json::parse(res->body);
    }
    Json post(const std::string& p_strPath, const Json& p_body, int p_nStatus = 200) {
        httplib::Result res = client->Post(p_strPath.c_str(), p_body.dump(), "application/json");
        EXPECT_TRUE(res) << p_strPath;
        if (!res) return Json();
        EXPECT_EQ(p_nStatus, res->status) << p_strPath << " " << p_body.dump() << ": " << res->body;
        return Json::parse(res->body);
    }
    Json value(const std::string& p_strKey) {
        return get("/api/params?keys=" + p_strKey)["params"][0]["value"];
    }
    Json setPair(const Json& p_key, const Json& p_value, bool p_bKeep = true, int p_nStatus = 200) {
        // The innermost braces make one object and the pair around them an array, as pairs is a
        // list even for a single setting.
        return post("/api/params",
                    {{"pairs", {{{"key", p_key}, {"value", p_value}}}}, {"keep", p_bKeep}},
                    p_nStatus);
    }
    std::string flash() const { return session.root() + "/mnt/mtd/code"; }

    DeviceRoot root;
    Session session;
    std::unique_ptr<LocalApi> api;
    std::unique_ptr<WebServer> server;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

#endif
