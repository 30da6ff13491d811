// Crowds that try to lock others out, each from addresses of its own in a
// network of the test's own (192.0.2.2 and up), against the server on
// 192.0.2.1: a signed-in client beside them gets every answer in time.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "RawClient.h"
#include "SignInGate.h"
#include "TestNetwork.h"
#include "TlsFiles.h"
#include "ValueRoutes.h"
#include "WebServer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char kUser[] = "installer";
const char kPassword[] = "correct horse 7";

struct Crowd {
    const char* what;
    int sources;  // 192.0.2.2 and on
    int each;     // connections from each
    bool tls;
    // What each member sends (p_strCookie: a live session's) before it goes quiet.
    std::function<void(RawClient&, const std::string& p_strCookie)> open;
    bool trickles;  // a byte more from each every 2 s while the client is served
};

std::ostream& operator<<(std::ostream& p_os, const Crowd& p_crowd) { return p_os << p_crowd.what; }

void silent(RawClient&, const std::string&) {}

const Crowd kCrowds[] = {
    {"1000 silent from one address", 1, 1000, false, silent, false},
    {"200 silent from each of 5 addresses", 5, 200, false, silent, false},
    // The first bytes of a ClientHello record, and no more.
    {"300 that never finish a TLS handshake", 1, 300, true,
     [](RawClient& c, const std::string&) { c.send(std::string("\x16\x03\x01\x02", 4)); }, false},
    {"50 trickling a byte every 2 s", 5, 10, false,
     [](RawClient& c, const std::string&) { c.send("G"); }, true},
    {"20 open event streams", 2, 10, false,
     [](RawClient& c, const std::string& p_strCookie) {
         c.send("GET /api/events HTTP/1.1\r\nHost: 192.0.2.1\r\nCookie: " + p_strCookie +
                "\r\n\r\n");
         c.readUntil("retry:", seconds(5));
     },
     false},
};

class CrowdTest : public ::testing::TestWithParam<Crowd> {
  protected:
    static void SetUpTestSuite() {
        enterTestNetwork();
        // A thousand clients and the server's side of them in one process.
        rlimit stLimit;
        if (getrlimit(RLIMIT_NOFILE, &stLimit) == 0) {
            stLimit.rlim_cur = stLimit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &stLimit);
        }
    }
    void SetUp() override {
        if (!enterTestNetwork().empty()) GTEST_SKIP() << enterTestNetwork();
    }
    void TearDown() override {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        if (!dir.empty()) system(("rm -rf '" + dir + "'").c_str());
    }

    void start(bool p_bTls) {
        server = std::make_unique<WebServer>(valueRoutes(value));
        std::string strError;
        if (p_bTls) {
            char achDir[] = "/tmp/i32-crowd-test-XXXXXX";
            ASSERT_TRUE(mkdtemp(achDir));
            dir = achDir;
            files = selfSignedFiles(dir);
            ASSERT_TRUE(makeSelfSigned(files, {"camera", kTestAddress}, strError)) << strError;
            ASSERT_TRUE(server->useTls(files.cert, files.key, strError)) << strError;
        }
        server->requireSignIn({std::make_shared<SignIns>(SignIns::Users{{kUser, kPassword}},
                                                         SignIns::Limits()),
                               p_bTls, nullptr});
        ASSERT_TRUE(server->bind(kTestAddress, 0, strError)) << strError;
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(milliseconds(2));
        tls = p_bTls;
        httplib::Result res = client()->Post(
            "/api/signin", Json{{"user", kUser}, {"password", kPassword}}.dump(),
            "application/json");
        ASSERT_TRUE(res && res->status == 200);
        const std::string strSet = res->get_header_value("Set-Cookie");
        cookie = strSet.substr(0, strSet.find(';'));
    }

    // A client of its own, on a connection of its own, from 192.0.2.1.
    std::unique_ptr<httplib::Client> client() {
        auto pClient = std::make_unique<httplib::Client>(
            (tls ? "https://" : "http://") + std::string(kTestAddress) + ":" +
            std::to_string(server->port()));
        if (tls) pClient->set_ca_cert_path(files.cert.c_str());
        // Generous: the point is an answer at all, not its speed.
        pClient->set_connection_timeout(5);
        pClient->set_read_timeout(5);
        return pClient;
    }

    // Reads and sets on fresh connections; how many of them were answered right.
    int servedOf(int p_nCount) {
        int nServed = 0;
        for (int i = 0; i < p_nCount; ++i) {
            httplib::Result set = client()->Post("/api/params", {{"Cookie", cookie}},
                                                 Json{{"value", i}}.dump(), "application/json");
            httplib::Result get = client()->Get("/api/status", {{"Cookie", cookie}});
            nServed += set && set->status == 200 && get && get->status == 200 &&
                       Json::parse(get->body)["value"] == i;
        }
        return nServed;
    }

    std::atomic<int> value{0};
    bool tls = false;
    std::string dir, cookie;
    TlsFiles files;
    std::unique_ptr<WebServer> server;
    std::thread thread;
};

TEST_P(CrowdTest, ASignedInClientBesideItGetsEveryAnswer) {
    const Crowd& crowd = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(crowd.tls));
    ASSERT_EQ(servedOf(3), 3) << "unloaded";

    std::vector<std::unique_ptr<RawClient>> vecCrowd;
    for (int nSource = 0; nSource < crowd.sources; ++nSource) {
        const std::string strSource = "192.0.2." + std::to_string(2 + nSource);
        for (int i = 0; i < crowd.each; ++i) {
            vecCrowd.push_back(
                std::make_unique<RawClient>(server->port(), strSource.c_str(), kTestAddress));
            crowd.open(*vecCrowd.back(), cookie);
        }
    }
    std::atomic<bool> bDone{false};
    std::thread objTrickle([&] {
        // Three more bytes at most, a round every 2 s, while the client is served.
        for (int nRound = 0; crowd.trickles && nRound < 3 && !bDone; ++nRound) {
            for (int i = 0; i < 20 && !bDone; ++i) std::this_thread::sleep_for(milliseconds(100));
            for (auto& pClient : vecCrowd) pClient->send("E");
        }
    });
    const int nServed = servedOf(10);
    bDone = true;
    objTrickle.join();
    EXPECT_EQ(nServed, 10) << crowd.what;
}

INSTANTIATE_TEST_SUITE_P(Each, CrowdTest, ::testing::ValuesIn(kCrowds),
                         [](const ::testing::TestParamInfo<Crowd>& p_info) {
                             std::string strName = p_info.param.what;
                             for (char& c : strName)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return strName;
                         });

}  // namespace
