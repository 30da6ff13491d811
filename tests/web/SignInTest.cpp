// Beyond loopback, on 192.0.2.1 in a network of the test's own: nothing but
// the sign-in answers without a session, failed attempts wait longer each
// time, a session lapses when idle and is gone after sign-out, and over TLS
// its cookie travels over TLS alone.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>

#include "RawClient.h"
#include "SignInGate.h"
#include "TestNetwork.h"
#include "TlsFiles.h"
#include "ValueRoutes.h"
#include "WebServer.h"

namespace {

using std::chrono::seconds;

const char kUser[] = "installer";
const char kPassword[] = "correct horse 7";

// Takes the name=value part before the first semicolon. Without an answer or a Set-Cookie header
// the result is empty, which the tests use to tell that no session was given.
std::string cookieOf(const httplib::Result& p_res) {
    const std::string strSet = p_res ? p_res->get_header_value("Set-Cookie") : "";
    return strSet.substr(0, strSet.find(';'));
}

class SignInTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { enterTestNetwork(); }

    void SetUp() override {
        // A non-empty text means the network is not there, and the test is skipped with that text
        // as its reason.
        if (!enterTestNetwork().empty()) GTEST_SKIP() << enterTestNetwork();
    }
    // Also runs for a skipped test, hence the checks. The thread must be joined here, as
    // destroying a joinable std::thread ends the program; dir is set only for TLS.
    void TearDown() override {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        if (!dir.empty()) system(("rm -rf '" + dir + "'").c_str());
    }

    void start(bool p_bTls = false, const ServerLimits& p_stLimits = ServerLimits()) {
        server = std::make_unique<WebServer>(valueRoutes(value), p_stLimits);
        std::string strError;
        if (p_bTls) {
            char achDir[] = "/tmp/signin-test-XXXXXX";
            ASSERT_TRUE(mkdtemp(achDir));
            dir = achDir;
            files = selfSignedFiles(dir);
            ASSERT_TRUE(makeSelfSigned(files, {"camera", kTestAddress}, strError)) << strError;
            ASSERT_TRUE(server->useTls(files.cert, files.key, strError)) << strError;
        }
        SignIns::Limits stLimits;
        stLimits.idle = seconds(60);
        server->requireSignIn(
            {std::make_shared<SignIns>(SignIns::Users{{kUser, kPassword}}, stLimits,
                                       [this] { return now(); }),
             p_bTls, [](const std::string& p_strLang) {
                 return Json{{"words", {{"sign_in", "Sign in"}}}, {"asked", p_strLang}};
             }});
        ASSERT_TRUE(server->bind(kTestAddress, 0, strError)) << strError;
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string strScheme = p_bTls ? "https://" : "http://";
        client = std::make_unique<httplib::Client>(strScheme + kTestAddress + ":" +
                                                   std::to_string(server->port()));
        if (p_bTls) client->set_ca_cert_path(files.cert.c_str());
        client->set_read_timeout(10);
    }

    // Time stands still unless a test changes elapsed, so waits and idle time cost no real
    // seconds: with elapsed at 59 the clock reads 3659.
    SignIns::Clock::time_point now() const {
        return SignIns::Clock::time_point() + seconds(3600 + elapsed.load());
    }
    httplib::Result signIn(const std::string& p_strPassword) {
        return client->Post("/api/signin",
                            Json{{"user", kUser}, {"password", p_strPassword}}.dump(),
                            "application/json");
    }
    int statusWith(const std::string& p_strCookie, const std::string& p_strPath = "/api/status") {
        httplib::Result res = client->Get(p_strPath.c_str(), {{"Cookie", p_strCookie}});
        return res ? res->status : -1;
    }

    std::atomic<int64_t> elapsed{0};  // seconds on the sign-ins' clock
    std::atomic<int> value{0};
    std::string dir;
    TlsFiles files;
    std::unique_ptr<WebServer> server;
    std::unique_ptr<httplib::Client> client;
    std::thread thread;
};

TEST_F(SignInTest, EveryRouteWithoutASessionGetsTheSignInPageOr401) {
    start();
    struct Case {
        const char* method;
        const char* path;
        const char* cookie;
        bool page;  // the sign-in page, not a JSON refusal
    };
    const Case kCases[] = {
        {"GET", "/", "", true},
        {"GET", "/index.html", "", true},
        {"GET", "/page.js", "", true},
        {"GET", "/no-such-page", "", true},
        {"GET", "/api/status", "", false},
        {"GET", "/api/events", "", false},
        {"GET", "/api/session", "", false},
        {"POST", "/api/params", "", false},
        {"GET", "/api/status", "sensorctl_session=0123456789abcdef", false},
        {"POST", "/api/params", "sensorctl_session=", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " cookie \"" + c.cookie + "\"");
        httplib::Headers headers = {{"Cookie", c.cookie}};
        httplib::Result res =
            std::string(c.method) == "GET"
                ? client->Get(c.path, headers)
                : client->Post(c.path, headers, Json{{"value", 9}}.dump(), "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(401, res->status);
        EXPECT_EQ(c.page, res->body.find("signin-form") != std::string::npos) << res->body;
    }
    EXPECT_EQ(0, value.load()) << "a refused request reached its route";
    // The sign-in page's own script and words need no session.
    httplib::Result words = client->Get("/api/signin");
    ASSERT_TRUE(words);
    EXPECT_EQ(200, words->status);
    EXPECT_EQ("Sign in", Json::parse(words->body)["words"]["sign_in"]);
    words = client->Get("/api/signin?lang=zh");
    ASSERT_TRUE(words);
    EXPECT_EQ("zh", Json::parse(words->body)["asked"])
        << "the language asked for reaches the words";
    EXPECT_EQ(200, statusWith("", "/signin.js"));
}

TEST_F(SignInTest, EachWrongPasswordWaitsLongerAndAnAttemptWithinTheWaitIsNotChecked) {
    start();
    std::vector<long> vecWaits;
    for (int i = 0; i < 4; ++i) {
        httplib::Result wrong = signIn("wrong " + std::to_string(i));
        ASSERT_TRUE(wrong);
        EXPECT_EQ(401, wrong->status);
        EXPECT_EQ("", cookieOf(wrong));
        EXPECT_EQ(std::string::npos, wrong->body.find("wrong " + std::to_string(i)));
        vecWaits.push_back(std::stol(wrong->get_header_value("Retry-After")));
        // Even the right password is not looked at before the wait is over.
        httplib::Result early = signIn(kPassword);
        ASSERT_TRUE(early);
        EXPECT_EQ(429, early->status);
        EXPECT_EQ("", cookieOf(early));
        // Only the wait of the wrong attempt is added. The next round expects 401 again, not 429,
        // so the early attempt must not have lengthened the wait.
        elapsed += vecWaits.back();
    }
    for (size_t i = 1; i < vecWaits.size(); ++i)
        EXPECT_LT(vecWaits[i - 1], vecWaits[i]) << "attempt " << i;
    httplib::Result right = signIn(kPassword);
    ASSERT_TRUE(right);
    EXPECT_EQ(200, right->status) << right->body;
    // A success forgets the failures: the next wrong one waits as the first did.
    elapsed += 1;
    httplib::Result again = signIn("wrong again");
    ASSERT_TRUE(again);
    EXPECT_EQ(std::to_string(vecWaits.front()), again->get_header_value("Retry-After"));
}

TEST_F(SignInTest, TheRightPasswordReachesThePageUntilTheSessionIsIdleTooLong) {
    start();
    httplib::Result res = signIn(kPassword);
    ASSERT_TRUE(res);
    ASSERT_EQ(200, res->status) << res->body;
    const std::string strSet = res->get_header_value("Set-Cookie");
    // HttpOnly keeps the cookie from page scripts, and SameSite=Strict keeps browsers from sending
    // it with requests that other sites start.
    for (const char* pAttribute : {"; HttpOnly", "; SameSite=Strict", "; Path=/"})
        EXPECT_NE(std::string::npos, strSet.find(pAttribute)) << strSet;
    EXPECT_EQ(std::string::npos, strSet.find("; Secure"))
        << "plain HTTP cannot keep a Secure cookie";
    const std::string strCookie = cookieOf(res);
    EXPECT_EQ(std::string("sensorctl_session=").size() + 64, strCookie.size()) << strCookie;
    httplib::Result page = client->Get("/", {{"Cookie", strCookie}});
    ASSERT_TRUE(page);
    EXPECT_EQ(200, page->status);
    EXPECT_NE(std::string::npos, page->body.find("sign-out"));
    httplib::Result who = client->Get("/api/session", {{"Cookie", strCookie}});
    ASSERT_TRUE(who);
    EXPECT_EQ(kUser, Json::parse(who->body)["user"]);
    // Each use restarts the idle time.
    elapsed += 59;
    EXPECT_EQ(200, statusWith(strCookie));
    // This makes 118 seconds since the sign-in, more than the limit of 60, but only 59 since the
    // last use.
    elapsed += 59;
    EXPECT_EQ(200, statusWith(strCookie));
    // Exactly 60 idle seconds already end the session.
    elapsed += 60;
    EXPECT_EQ(401, statusWith(strCookie));
    // With the clock back at the sign-in time, a check of the age alone would let the session in
    // again, so it must have been dropped.
    elapsed = 0;
    EXPECT_EQ(401, statusWith(strCookie)) << "a lapsed session never comes back";
}

TEST_F(SignInTest, SignOutLeavesACopiedCookieUseless) {
    start();
    const std::string strCookie = cookieOf(signIn(kPassword));
    // A second session of the same user, to show that signing out ends one session and not both.
    const std::string strOther = cookieOf(signIn(kPassword));
    ASSERT_NE(strCookie, strOther);
    const std::string strStolen = strCookie;
    httplib::Result out =
        client->Post("/api/signout", {{"Cookie", strCookie}}, "{}", "application/json");
    ASSERT_TRUE(out);
    EXPECT_EQ(200, out->status);
    // Max-Age=0 tells the browser to delete its cookie; the copy tried next shows that the server
    // has ended the session too.
    EXPECT_NE(std::string::npos, out->get_header_value("Set-Cookie").find("Max-Age=0"));
    EXPECT_EQ(401, statusWith(strStolen));
    EXPECT_EQ(401, statusWith(strStolen, "/api/events"));
    EXPECT_EQ(200, statusWith(strOther)) << "another session is not signed out with it";
}

TEST_F(SignInTest, OverTlsTheCookieIsSecureAndOnlyThePagesOwnOriginIsServed) {
    start(true);
    struct stat st;
    ASSERT_EQ(0, stat(files.key.c_str(), &st));
    // The mask leaves the permission bits: only the owner may read or write the key.
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::string strError;
    EXPECT_EQ(95u, fingerprint(files.cert, strError).size()) << strError;
    httplib::Result res = signIn(kPassword);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    ASSERT_EQ(200, res->status) << res->body;
    EXPECT_NE(std::string::npos, res->get_header_value("Set-Cookie").find("; Secure"));
    const std::string strCookie = cookieOf(res);
    const std::string strHost = std::string(kTestAddress) + ":" + std::to_string(server->port());
    // The server's own origin, the same host and port under another scheme, and a different host.
    // The cookie is the same in all three requests, so the Origin header alone decides.
    for (const auto& origin :
         {std::make_pair("https://" + strHost, 200), std::make_pair("http://" + strHost, 403),
          std::make_pair(std::string("https://camera.example"), 403)}) {
        httplib::Result set =
            client->Post("/api/params", {{"Cookie", strCookie}, {"Origin", origin.first}},
                         Json{{"value", 5}}.dump(), "application/json");
        ASSERT_TRUE(set);
        EXPECT_EQ(origin.second, set->status) << origin.first;
    }
    EXPECT_EQ(5, value.load());
}

// The TLS handshake is read under the same deadline as a request: a client
// that never starts it holds its connection no longer than that.
TEST_F(SignInTest, OverTlsAClientThatNeverShakesHandsIsClosedAtTheDeadline) {
    ServerLimits stLimits;
    stLimits.head = std::chrono::seconds(1);
    start(true, stLimits);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in stAddr = {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons((uint16_t)server->port());
    inet_pton(AF_INET, kTestAddress, &stAddr.sin_addr);
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&stAddr), sizeof stAddr));
    // A TLS alert may come first; then the end.
    pollfd stPoll = {fd, POLLIN, 0};
    char achAlert[64];
    bool bClosed = false;
    for (int i = 0; i < 8 && !bClosed && poll(&stPoll, 1, 10000) == 1; ++i)
        bClosed = recv(fd, achAlert, sizeof achAlert, 0) <= 0;
    close(fd);
    EXPECT_TRUE(bClosed) << "a silent client still holds its connection";
    EXPECT_EQ(401, statusWith("")) << "the server no longer answers";
}

// Past its address's share, a TLS client is closed before any byte: never a
// plain-text answer on a TLS port, which the client would take for a broken handshake.
TEST_F(SignInTest, OverTlsAConnectionPastTheAddressLimitGetsNoPlainText) {
    ServerLimits stLimits;
    stLimits.perAddress = 2;
    stLimits.head = std::chrono::seconds(30);  // the two let in stay while they are looked at
    start(true, stLimits);
    std::vector<std::unique_ptr<RawClient>> vecClients;
    for (int i = 0; i < 3; ++i)
        vecClients.push_back(
            std::make_unique<RawClient>(server->port(), "192.0.2.2", kTestAddress));
    // The loop's threads accept side by side, so which of the three is counted
    // last is theirs to decide, not the order of the connects.
    size_t nRefused = vecClients.size();
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (nRefused == vecClients.size() && std::chrono::steady_clock::now() < tGiveUp)
        for (size_t i = 0; i < vecClients.size() && nRefused == vecClients.size(); ++i)
            if (vecClients[i]->closedWithin(std::chrono::milliseconds(10))) nRefused = i;
    ASSERT_LT(nRefused, vecClients.size()) << "none of the three was closed";
    EXPECT_EQ("", vecClients[nRefused]->text());
    for (size_t i = 0; i < vecClients.size(); ++i) {
        if (i == nRefused) continue;
        EXPECT_FALSE(vecClients[i]->closedWithin(std::chrono::milliseconds(200))) << i;
    }
}

// The failures of one address make no other wait; the longest wait holds.
TEST(SignInsTest, WaitsArePerAddressAndBounded) {
    SignIns::Limits stLimits;
    stLimits.firstWait = seconds(1);
    stLimits.longestWait = seconds(8);
    int64_t nNow = 0;
    SignIns objSignIns({{kUser, kPassword}}, stLimits,
                       [&nNow] { return SignIns::Clock::time_point() + seconds(nNow); });
    std::vector<int64_t> vecWaits;
    for (int i = 0; i < 6; ++i) {
        const SignIns::Attempt stWrong = objSignIns.signIn("192.0.2.7", kUser, "nope");
        EXPECT_EQ(SignIns::Attempt::Refused, stWrong.result);
        vecWaits.push_back(stWrong.retryAfter.count());
        // At the same moment another address signs in at once. Its success must not clear the
        // first address's failures either, or the waits below would stop growing.
        EXPECT_EQ(SignIns::Attempt::SignedIn,
                  objSignIns.signIn("192.0.2.8", kUser, kPassword).result);
        nNow += stWrong.retryAfter.count();
    }
    // The wait doubles from firstWait, 1, 2, 4, 8, and then stays at longestWait; nNow moves by
    // each wait so that the next attempt is checked.
    EXPECT_EQ((std::vector<int64_t>{1, 2, 4, 8, 8, 8}), vecWaits);
    // An unknown user is refused with the same result as a wrong password.
    EXPECT_EQ(SignIns::Attempt::Refused,
              objSignIns.signIn("192.0.2.7", "nobody", kPassword).result);
}

// A session lasts while its user is in the file and it is younger than its
// age, however often it is used; other users' sessions are not touched.
TEST(SignInsTest, ASessionEndsWithItsUserAndAtItsAge) {
    SignIns::Limits stLimits;
    stLimits.idle = seconds(60);
    stLimits.age = seconds(300);
    int64_t nNow = 0;
    SignIns::Users mapUsers = {{kUser, kPassword}, {"viewer", "other"}};
    SignIns objSignIns([&mapUsers] { return mapUsers; }, stLimits,
                       [&nNow] { return SignIns::Clock::time_point() + seconds(nNow); });
    const std::string strOwn = objSignIns.signIn("192.0.2.7", kUser, kPassword).session;
    const std::string strViewer = objSignIns.signIn("192.0.2.8", "viewer", "other").session;
    mapUsers.erase("viewer");
    EXPECT_FALSE(objSignIns.userOf(strViewer)) << "a removed user's session lives on";
    mapUsers["viewer"] = "other";
    EXPECT_FALSE(objSignIns.userOf(strViewer)) << "adding the user again revived the session";
    EXPECT_EQ(SignIns::Attempt::Refused, objSignIns.signIn("192.0.2.9", "nobody", "x").result);
    for (nNow = 50; nNow < 300; nNow += 50) EXPECT_TRUE(objSignIns.userOf(strOwn)) << nNow;
    EXPECT_FALSE(objSignIns.userOf(strOwn)) << "a session used often outlived its age";
}

}  // namespace
