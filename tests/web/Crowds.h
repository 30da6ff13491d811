// Crowds that try to lock others out, each from addresses of their own in a
// network of the test's own (192.0.2.2 and up), and the signed-in camera on
// 192.0.2.1 they go at: shared by the crowd tests and the crowd benchmark.
#ifndef CROWDS_H
#define CROWDS_H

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

namespace crowds {

constexpr char kUser[] = "installer";
constexpr char kPassword[] = "correct horse 7";

struct Crowd {
    const char* what;
    int sources;  // 192.0.2.2 and on
    int each;     // connections from each
    bool tls;
    // What each member sends (p_strCookie: a live session's) before it goes quiet.
    std::function<void(RawClient&, const std::string& p_strCookie)> open;
    bool trickles;  // a byte more from each every 2 s while others are served
};

inline std::ostream& operator<<(std::ostream& p_os, const Crowd& p_crowd) {
    return p_os << p_crowd.what;
}

inline void silent(RawClient&, const std::string&) {}

inline const std::vector<Crowd>& all() {
    static const std::vector<Crowd> kCrowds = {
        {"1000 silent from one address", 1, 1000, false, silent, false},
        {"200 silent from each of 5 addresses", 5, 200, false, silent, false},
        // The first bytes of a ClientHello record, and no more.
        {"300 that never finish a TLS handshake", 1, 300, true,
         [](RawClient& c, const std::string&) { c.send(std::string("\x16\x03\x01\x02", 4)); },
         false},
        {"50 trickling a byte every 2 s", 5, 10, false,
         [](RawClient& c, const std::string&) { c.send("G"); }, true},
        {"20 open event streams", 2, 10, false,
         [](RawClient& c, const std::string& p_strCookie) {
             c.send("GET /api/events HTTP/1.1\r\nHost: 192.0.2.1\r\nCookie: " + p_strCookie +
                    "\r\n\r\n");
             c.readUntil("retry:", std::chrono::seconds(5));
         },
         false},
    };
    return kCrowds;
}

// A thousand clients and the server's side of them in one process.
inline void raiseFileLimit() {
    rlimit stLimit;
    if (getrlimit(RLIMIT_NOFILE, &stLimit) == 0) {
        stLimit.rlim_cur = stLimit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &stLimit);
    }
}

// The value routes behind the sign-in on 192.0.2.1, and one session of them.
struct Camera {
    std::atomic<int> value{0};
    bool tls = false;
    std::string dir, cookie;
    TlsFiles files;
    std::unique_ptr<WebServer> server;
    std::thread thread;

    ~Camera() {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        if (!dir.empty()) system(("rm -rf '" + dir + "'").c_str());
    }

    // Empty, or why the camera did not start.
    std::string start(bool p_bTls, const ServerLimits& p_stLimits = ServerLimits()) {
        server = std::make_unique<WebServer>(valueRoutes(value), p_stLimits);
        std::string strError;
        tls = p_bTls;
        if (p_bTls) {
            char achDir[] = "/tmp/i32-crowd-XXXXXX";
            if (!mkdtemp(achDir)) return "no folder for the certificate";
            dir = achDir;
            files = selfSignedFiles(dir);
            if (!makeSelfSigned(files, {"camera", kTestAddress}, strError) ||
                !server->useTls(files.cert, files.key, strError))
                return strError;
        }
        server->requireSignIn(
            {std::make_shared<SignIns>(SignIns::Users{{kUser, kPassword}}, SignIns::Limits()),
             p_bTls, nullptr});
        if (!server->bind(kTestAddress, 0, strError)) return strError;
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        httplib::Result res =
            client()->Post("/api/signin", Json{{"user", kUser}, {"password", kPassword}}.dump(),
                           "application/json");
        if (!res || res->status != 200) return "the sign-in failed";
        const std::string strSet = res->get_header_value("Set-Cookie");
        cookie = strSet.substr(0, strSet.find(';'));
        return "";
    }

    // A client of its own, on a connection of its own, from 192.0.2.1.
    std::unique_ptr<httplib::Client> client() const {
        auto pClient = std::make_unique<httplib::Client>((tls ? "https://" : "http://") +
                                                         std::string(kTestAddress) + ":" +
                                                         std::to_string(server->port()));
        if (tls) pClient->set_ca_cert_path(files.cert.c_str());
        // Generous: the point is an answer at all, not its speed.
        pClient->set_connection_timeout(5);
        pClient->set_read_timeout(5);
        pClient->set_tcp_nodelay(true);
        return pClient;
    }

    // A set and a read on fresh connections, both answered right.
    bool served(int p_nValue) const {
        httplib::Result set = client()->Post("/api/params", {{"Cookie", cookie}},
                                             Json{{"value", p_nValue}}.dump(), "application/json");
        httplib::Result get = client()->Get("/api/status", {{"Cookie", cookie}});
        return set && set->status == 200 && get && get->status == 200 &&
               Json::parse(get->body)["value"] == p_nValue;
    }

    std::vector<std::unique_ptr<RawClient>> open(const Crowd& p_crowd) const {
        std::vector<std::unique_ptr<RawClient>> vecCrowd;
        for (int nSource = 0; nSource < p_crowd.sources; ++nSource) {
            const std::string strSource = "192.0.2." + std::to_string(2 + nSource);
            for (int i = 0; i < p_crowd.each; ++i) {
                vecCrowd.push_back(
                    std::make_unique<RawClient>(server->port(), strSource.c_str(), kTestAddress));
                p_crowd.open(*vecCrowd.back(), cookie);
            }
        }
        return vecCrowd;
    }
};

// While it lives, a trickling crowd sends a byte more from each member every
// 2 s, three rounds at most.
class Trickle {
  public:
    Trickle(const Crowd& p_crowd, std::vector<std::unique_ptr<RawClient>>& p_vecCrowd)
        : m_thread([this, &p_crowd, &p_vecCrowd] {
              for (int nRound = 0; p_crowd.trickles && nRound < 3 && !m_bDone; ++nRound) {
                  for (int i = 0; i < 20 && !m_bDone; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  for (auto& pClient : p_vecCrowd) pClient->send("E");
              }
          }) {}
    ~Trickle() {
        m_bDone = true;
        m_thread.join();
    }

  private:
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

}  // namespace crowds

#endif
