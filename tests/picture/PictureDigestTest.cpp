// The picture beyond loopback, on 192.0.2.1 in a network of the test's own:
// HTTP Digest with the root's users opens the snapshot and the stream, as a
// page session does, and nothing else; an answer that is not right for this
// request, now, gets a 401 with a fresh challenge.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

#include "CameraOptions.h"
#include "DeviceRoot.h"
#include "DigestDoor.h"
#include "HttpDigest.h"
#include "LocalApi.h"
#include "MediaRoutes.h"
#include "RawClient.h"
#include "SignInGate.h"
#include "TestNetwork.h"
#include "host_sim.h"

namespace {

using namespace std::chrono_literals;

// Serves a camera session from a WebServer on a test address other than loopback and signs in to
// it as a Digest client would. A request without credentials brings a 401, challengeOf() takes its
// challenge apart, and authorization() combines that with an Answer into the header to send back.
// Whole replies go through the httplib client, the endless stream through RawClient connections.
// The nonces' clock is a number the tests advance themselves, so a nonce can expire without
// waiting.
const char kUser[] = "viewer";
const char kPassword[] = "s3cret pass";
// This is both the address requested and the default one hashed into an Answer, so a test can make
// the two differ by changing the Answer alone.
const char kStream[] = "/api/stream.mjpeg?width=64&height=36&fps=5";

// The fields of the first challenge in a WWW-Authenticate value.
std::map<std::string, std::string> challengeOf(const std::string& p_strHeader) {
    std::map<std::string, std::string> mapFields;
    // The header carries two challenges, SHA-256 and then MD5. Cutting at the second keeps its
    // fields from mixing with the first's; with only one challenge find() gives npos and the whole
    // text is parsed.
    onvif::parseDigestFields(p_strHeader.substr(0, p_strHeader.find(", Digest ")), mapFields);
    return mapFields;
}

// Left as it is, an Answer is right for a first request to kStream; a test changes only the field
// it is about.
struct Answer {
    std::string user = kUser;
    std::string password = kPassword;
    std::string uri = kStream;
    std::string nc = "00000001";
    std::string algorithm = "SHA-256";
};

// Needs a challenge with realm and nonce: at() throws when either is missing, as after a request
// that got no reply.
std::string authorization(const std::map<std::string, std::string>& p_mapChallenge,
                          const Answer& p_stAnswer) {
    const std::string& strRealm = p_mapChallenge.at("realm");
    const std::string& strNonce = p_mapChallenge.at("nonce");
    // The method, address, count and client nonce are part of the hash, so each must match what
    // the header and the request say.
    const std::string strResponse =
        onvif::digestResponse({p_stAnswer.algorithm, p_stAnswer.user, strRealm, p_stAnswer.password,
                               "GET", p_stAnswer.uri, strNonce, p_stAnswer.nc, "0a1b2c3d"});
    // The algorithm, qop and nc values go without quotes, as the Digest standard writes them; the
    // others are quoted.
    return "Digest username=\"" + p_stAnswer.user + "\", realm=\"" + strRealm + "\", nonce=\"" +
           strNonce + "\", uri=\"" + p_stAnswer.uri + "\", algorithm=" + p_stAnswer.algorithm +
           ", qop=auth, nc=" + p_stAnswer.nc + ", cnonce=\"0a1b2c3d\", response=\"" + strResponse +
           "\"";
}

class PictureDigestTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { enterTestNetwork(); }

    void SetUp() override {
        // A non-empty text is the reason the network cannot be had, and the test is skipped with
        // it instead of failing.
        if (!enterTestNetwork().empty()) GTEST_SKIP() << enterTestNetwork();
        std::string strError;
        ASSERT_TRUE(openCamera(session, root.dir() + "/camera", strError)) << strError;
        host_sim::setTimeScale(0.01);
        api = std::make_unique<sensorctl::LocalApi>(session, "serve");
        server = std::make_unique<WebServer>(std::vector<ApiRoute>{});
        // The page sign-in and the Digest door get the same users, so one password opens both ways
        // in.
        const SignIns::Users mapUsers = {{kUser, kPassword}};
        // Digest is limited to mediaPaths(). Its clock reads the fixture's counter through this,
        // so the server has to be gone before the fixture is.
        server->requireSignIn(
            {std::make_shared<SignIns>(mapUsers, SignIns::Limits()), false, nullptr,
             std::make_shared<DigestDoor>(
                 mediaPaths(), [mapUsers] { return mapUsers; }, [this] { return now.load(); })});
        server->addRawRoute(snapshotRoute(*api));
        server->addRawRoute(mjpegRoute(*session.frames()));
        wake = std::make_unique<FrameWake>(*session.frames(), *server);
        // Port 0 lets the system choose a free port, which the clients then ask the server for.
        ASSERT_TRUE(server->bind(kTestAddress, 0, strError)) << strError;
        // run() occupies its thread until stop(), so the test waits for isRunning() before it
        // connects.
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(2ms);
        client = std::make_unique<httplib::Client>(std::string("http://") + kTestAddress + ":" +
                                                   std::to_string(server->port()));
        client->set_read_timeout(30);
    }
    // This also runs after a skipped or failed SetUp, hence the checks for a server and a thread
    // that were never made.
    void TearDown() override {
        // The wake refers to both the frame source and the server and goes first. The server is
        // then stopped and its thread joined before the api and the session that its routes use
        // are taken away.
        wake.reset();
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        server.reset();
        api.reset();
        session.close();
    }

    // A fresh challenge, from a request without credentials.
    std::map<std::string, std::string> challenge(const std::string& p_strPath = kStream) {
        // Without any reply the result is an empty map, on which authorization() throws.
        httplib::Result res = client->Get(p_strPath.c_str());
        EXPECT_TRUE(res && res->status == 401) << p_strPath;
        return res ? challengeOf(res->get_header_value("WWW-Authenticate"))
                   : std::map<std::string, std::string>();
    }
    // The stream's answer head and, when it is let in, its first part, on a
    // connection of its own.
    std::string streamHead(const std::string& p_strHeader, const std::string& p_strPath = kStream) {
        auto pViewer = std::make_unique<RawClient>(server->port(), nullptr, kTestAddress);
        pViewer->send("GET " + p_strPath + " HTTP/1.1\r\nHost: camera\r\n" + p_strHeader +
                      "\r\n\r\n");
        pViewer->readUntil("\r\n\r\n", 20s);
        // FF D9 ends a JPEG and the line break ends its part. A refusal holds neither, so waiting
        // for them then would only use up the 20 s.
        if (pViewer->text().find("HTTP/1.1 200") == 0) pViewer->readUntil("\xFF\xD9\r\n", 20s);
        // Keeping the client holds its connection open after the return, so an admitted stream
        // goes on while the test continues.
        viewers.push_back(std::move(pViewer));
        return viewers.back()->text();
    }

    // Declared before the session, so the directory is destroyed after it.
    DeviceRoot root;
    sensorctl::Session session;
    std::unique_ptr<sensorctl::LocalApi> api;
    std::unique_ptr<WebServer> server;
    std::unique_ptr<FrameWake> wake;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
    std::vector<std::unique_ptr<RawClient>> viewers;
    // Atomic because the server's thread reads it while the test moves it on.
    std::atomic<int64_t> now{1000};  // the nonces' clock, in seconds
};

TEST_F(PictureDigestTest, TheRightAnswerGetsTheSnapshotAndTheStream) {
    httplib::Result res = client->Get("/api/snapshot.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(401, res->status) << res->body;
    const std::string strChallenge = res->get_header_value("WWW-Authenticate");
    EXPECT_EQ(0u, strChallenge.find("Digest realm=\"sensorctl\", qop=\"auth\", algorithm=SHA-256"))
        << strChallenge;
    EXPECT_NE(std::string::npos, strChallenge.find(", Digest realm=\"sensorctl\"")) << "and MD5";

    Answer stSnapshot;
    // The hash covers the address, so the default one for the stream would not open the snapshot.
    stSnapshot.uri = "/api/snapshot.jpg";
    res = client->Get("/api/snapshot.jpg",
                      {{"Authorization", authorization(challengeOf(strChallenge), stSnapshot)}});
    ASSERT_TRUE(res);
    ASSERT_EQ(200, res->status) << res->body;
    EXPECT_EQ("image/jpeg", res->get_header_value("Content-Type"));
    ASSERT_GT(res->body.size(), 1000u);
    // The start and end markers together show that the picture came whole.
    EXPECT_EQ("\xFF\xD8", res->body.substr(0, 2));
    EXPECT_EQ("\xFF\xD9", res->body.substr(res->body.size() - 2));

    // MD5, and a query in another order and spelling names the same resource.
    Answer stStream;
    // challenge() keeps only the SHA-256 challenge, so this also shows that its nonce serves an
    // MD5 answer.
    stStream.algorithm = "MD5";
    // %33 is the digit 3, so height=%336 reads as height=36. The request line still carries
    // kStream; only the address in the header is spelt this way.
    stStream.uri = "/api/stream.mjpeg?fps=5&height=%336&width=64";
    const std::string strText =
        streamHead("Authorization: " + authorization(challenge(), stStream));
    EXPECT_EQ(0u, strText.find("HTTP/1.1 200")) << strText.substr(0, 300);
    EXPECT_NE(std::string::npos, strText.find("multipart/x-mixed-replace; boundary=frame"));
    EXPECT_NE(std::string::npos, strText.find("Content-Type: image/jpeg\r\nContent-Length: "));
}

TEST_F(PictureDigestTest, AnAnswerNotRightForThisRequestNowIsRefusedWithAFreshChallenge) {
    struct Case {
        const char* what;
        Answer answer;
        bool foreignNonce;
        int64_t later;  // seconds on the nonces' clock before the answer is sent
        bool stale;
    };
    Answer stWrongPassword, stUnknownUser, stOtherPath, stOtherQuery, stBadCount;
    // Only the case of the last letter differs.
    stWrongPassword.password = "s3cret pasS";
    stUnknownUser.user = "viewer2";
    stOtherPath.uri = "/api/snapshot.jpg";
    // The answer is hashed for 6 fps while the request asks for 5.
    stOtherQuery.uri = "/api/stream.mjpeg?width=64&height=36&fps=6";
    stBadCount.nc = "1";
    const Case kCases[] = {
        {"a wrong password", stWrongPassword, false, 0, false},
        {"an unknown user", stUnknownUser, false, 0, false},
        {"an answer for another path", stOtherPath, false, 0, false},
        {"an answer for another query", stOtherQuery, false, 0, false},
        {"a nonce count that is not 8 hex digits", stBadCount, false, 0, false},
        {"a nonce this camera did not make", Answer(), true, 0, false},
        {"a nonce past its five minutes", Answer(), false, 301, true},
    };
    // Each case takes a new challenge, so neither a used count nor the advanced clock of one case
    // reaches the next.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> mapChallenge = challenge();
        // The response is computed over this nonce as well, so the answer is consistent in itself
        // and only the nonce's origin is wrong.
        if (c.foreignNonce)
            mapChallenge["nonce"] = "1000.00112233445566778899aabb.0123456789abcdef";
        // The clock moves after the challenge was given: 301 s puts the nonce one second past its
        // 300.
        now += c.later;
        httplib::Result res =
            client->Get(kStream, {{"Authorization", authorization(mapChallenge, c.answer)}});
        ASSERT_TRUE(res);
        EXPECT_EQ(401, res->status) << res->body;
        const std::string strChallenge = res->get_header_value("WWW-Authenticate");
        const std::map<std::string, std::string> mapFresh = challengeOf(strChallenge);
        ASSERT_TRUE(mapFresh.count("nonce")) << strChallenge;
        EXPECT_NE(mapChallenge["nonce"], mapFresh.at("nonce"));
        // stale=true tells a client that only the nonce was too old, so it can answer again
        // without asking the user for the password.
        EXPECT_EQ(c.stale, strChallenge.find("stale=true") != std::string::npos) << strChallenge;
    }
    EXPECT_EQ(0u, session.frames()->rendered()) << "a refused viewer starts no rendering";
}

TEST_F(PictureDigestTest, ANonceCountIsTakenOnceAndTheNextCountIsTaken) {
    const std::map<std::string, std::string> mapChallenge = challenge();
    // The same header is sent twice below, with the same nonce and the same count.
    const std::string strHeader = "Authorization: " + authorization(mapChallenge, Answer());
    EXPECT_EQ(0u, streamHead(strHeader).find("HTTP/1.1 200"));
    EXPECT_EQ(0u, streamHead(strHeader).find("HTTP/1.1 401")) << "a replay";
    Answer stNext;
    // The nonce stays good for a higher count; the response is computed anew because the count is
    // part of the hash.
    stNext.nc = "00000002";
    EXPECT_EQ(
        0u,
        streamHead("Authorization: " + authorization(mapChallenge, stNext)).find("HTTP/1.1 200"));
}

TEST_F(PictureDigestTest, DigestOpensThePictureAloneAndAPageSessionStillOpensIt) {
    for (const char* szPath : {"/api/status", "/api/events", "/"}) {
        SCOPED_TRACE(szPath);
        // The answer is right for the very path requested, so a refusal can only be due to the
        // path. The challenge comes from the stream, since these paths give none.
        Answer stAnswer;
        stAnswer.uri = szPath;
        httplib::Result res =
            client->Get(szPath, {{"Authorization", authorization(challenge(), stAnswer)}});
        ASSERT_TRUE(res);
        EXPECT_EQ(401, res->status);
        EXPECT_FALSE(res->has_header("WWW-Authenticate")) << "the page's sign-in, not Digest";
    }
    httplib::Result res = client->Post(
        "/api/signin", Json{{"user", kUser}, {"password", kPassword}}.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200);
    const std::string strSet = res->get_header_value("Set-Cookie");
    // Only the name=value pair before the first semicolon goes back; what follows are attributes
    // meant for the browser.
    EXPECT_EQ(0u, streamHead("Cookie: " + strSet.substr(0, strSet.find(';'))).find("HTTP/1.1 200"));
}

}  // namespace
