// Who may ask what: the operations answered before signing in, HTTP Digest
// and the UsernameToken beside it, and the addresses handed out.
#include <regex>

#include "HttpDigest.h"
#include "LiveUsers.h"
#include "OnvifFixture.h"

namespace {

using namespace onvif_test;

// The examples of RFC 7616 section 3.9.1, for both algorithms.
TEST(HttpDigestTest, ResponsesMatchTheRfcExamples) {
    // The fields are filled by position: algorithm, user, realm, password, method, uri, nonce,
    // count, client nonce. Two swapped texts would still compile and only show as another hash.
    onvif::DigestInput stIn{"MD5",
                            "Mufasa",
                            "http-auth@example.org",
                            "Circle of Life",
                            "GET",
                            "/dir/index.html",
                            "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v",
                            "00000001",
                            "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ"};
    EXPECT_EQ(onvif::digestResponse(stIn), "8ca523f5e9506fed4657c9700eebdbec");
    stIn.algorithm = "SHA-256";
    stIn.cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    EXPECT_EQ(onvif::digestResponse(stIn),
              "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1");
    // An algorithm that is not carried out gives an empty text instead of a hash made by another
    // one. The refused header for SHA-512-256 further down therefore carries an empty response,
    // which must not sign anyone in.
    stIn.algorithm = "SHA-512-256";
    EXPECT_EQ(onvif::digestResponse(stIn), "");
}

// Adds a Digest client to the fixture: challengeNonce() fetches a nonce, authorization() hashes it
// into a header, and digestPost() sends that header with an envelope that holds no token. The HTTP
// header is thus the only thing that can sign the request in.
class OnvifAccessTest : public OnvifServiceTest {
  protected:
    // The nonce of the challenge a request without credentials gets.
    std::string challengeNonce(const char* p_szPath = kDevice) {
        const HttpAnswer stAnswer = post(p_szPath, envelope(device("GetDeviceInformation"), {}));
        EXPECT_EQ(stAnswer.status, 401);
        const auto it = stAnswer.headers.find("WWW-Authenticate");
        // Without a challenge the nonce is empty, which a caller has to check if a later refusal
        // is to mean anything.
        if (it == stAnswer.headers.end()) return "";
        std::smatch match;
        // Takes the first nonce in the header, which offers more than one algorithm. The pattern
        // wants at least one character, so an empty nonce fails here.
        EXPECT_TRUE(std::regex_search(it->second, match, std::regex("nonce=\"([^\"]+)\"")));
        return match[1];
    }
    // Makes the header from the same values that go into the hash. The uri is a parameter of its
    // own, so a header that is sound for one path can be sent to another.
    std::string authorization(const std::string& p_strNonce, const std::string& p_strUri,
                              const std::string& p_strNc, const char* p_szAlgorithm = "SHA-256",
                              const std::string& p_strPassword = "secret") {
        // User, realm, method and client nonce are fixed here and must agree with the header text
        // below and with the POST the service assumes, or each response would be wrong.
        const onvif::DigestInput stIn{p_szAlgorithm, "admin",    "ONVIF", p_strPassword, "POST",
                                      p_strUri,      p_strNonce, p_strNc, "0a4f113b"};
        // HTTP Digest wants algorithm, qop and nc without quotes in this header, and the other
        // values with them.
        return std::string("Digest username=\"admin\", realm=\"ONVIF\", nonce=\"") + p_strNonce +
               "\", uri=\"" + p_strUri + "\", algorithm=" + p_szAlgorithm +
               ", qop=auth, nc=" + p_strNc + ", cnonce=\"0a4f113b\", response=\"" +
               onvif::digestResponse(stIn) + "\"";
    }
    int digestPost(const char* p_szPath, const std::string& p_strBody,
                   const std::string& p_strAuthorization) {
        return post(p_szPath, envelope(p_strBody, {}), {{"authorization", p_strAuthorization}})
            .status;
    }
};

// Digest asks the users file as it stands, as the token does: a nonce handed
// out before a user was removed lets them in no more.
TEST_F(OnvifAccessTest, AUserTakenOutOfTheFileIsRefusedByDigestAtTheNextRequest) {
    std::string strError;
    ASSERT_TRUE(onvif::saveUsers(root.dir(), {{"admin", "secret"}}, strError)) << strError;
    onvif::LiveUsers objUsers(root.dir(), {{"admin", "secret"}});
    // The callback holds objUsers by reference while the service lives on until TearDown, so no
    // request may reach the service once this test body has ended.
    service->followUsers([&objUsers] { return objUsers.current(); });
    const std::string strNonce = challengeNonce();
    const std::string strInfo = device("GetDeviceInformation");
    EXPECT_EQ(digestPost(kDevice, strInfo, authorization(strNonce, kDevice, "00000001")), 200);
    ASSERT_TRUE(onvif::saveUsers(root.dir(), {{"viewer", "other"}}, strError)) << strError;
    // The password is right and the count is new, so only the missing user can explain the
    // refusal.
    EXPECT_EQ(digestPost(kDevice, strInfo, authorization(strNonce, kDevice, "00000002")), 401);
}

TEST_F(OnvifAccessTest, PreAuthOperationsAnswerWithoutCredentialsAndOthersChallenge) {
    const struct {
        const char* path;
        std::string body;
    } kOpen[] = {
        {kDevice, device("GetSystemDateAndTime")},
        {kDevice, device("GetCapabilities")},
        {kDevice, device("GetServices", "<tds:IncludeCapability>true</tds:IncludeCapability>")},
        {kDevice, device("GetServiceCapabilities")},
        {kDevice, device("GetWsdlUrl")},
        {kDevice, device("GetHostname")},
        {kDevice, device("GetEndpointReference")},
        {kMedia, media("GetServiceCapabilities")},
        {kImaging, "<timg:GetServiceCapabilities/>"},
    };
    // Each operation is asked twice, with no token and with a wrong password. The second shows
    // that credentials are not judged at all where none are needed.
    for (const auto& stCase : kOpen) {
        SCOPED_TRACE(stCase.body);
        // A wrong password along with them changes nothing either.
        for (const std::optional<Token>& optToken :
             {std::optional<Token>(), std::optional<Token>(Token("admin", "guess"))}) {
            const HttpAnswer stAnswer = post(stCase.path, envelope(stCase.body, optToken));
            EXPECT_EQ(stAnswer.status, 200) << stAnswer.body;
        }
    }
    const struct {
        const char* path;
        std::string body;
    } kClosed[] = {
        {kDevice, device("GetDeviceInformation")},
        {kDevice, device("GetScopes")},
        {kDevice,
         device("SetDiscoveryMode", "<tds:DiscoveryMode>NonDiscoverable</tds:DiscoveryMode>")},
        {kMedia, media("GetProfiles")},
        {kImaging, imaging("GetImagingSettings")},
    };
    for (const auto& stCase : kClosed) {
        SCOPED_TRACE(stCase.body);
        const HttpAnswer stAnswer = post(stCase.path, envelope(stCase.body, {}));
        EXPECT_EQ(stAnswer.status, 401);
        // The refusal is told twice, by the HTTP status for Digest clients and by the SOAP fault
        // for those that read only the body.
        EXPECT_NE(stAnswer.body.find("ter:NotAuthorized"), std::string::npos) << stAnswer.body;
        // Looks before at(), which throws on a missing key. The empty text then fails the checks
        // below with a message.
        const std::string strChallenge = stAnswer.headers.count("WWW-Authenticate")
                                             ? stAnswer.headers.at("WWW-Authenticate")
                                             : "";
        EXPECT_NE(strChallenge.find("algorithm=SHA-256"), std::string::npos) << strChallenge;
        EXPECT_NE(strChallenge.find("algorithm=MD5"), std::string::npos) << strChallenge;
        EXPECT_NE(strChallenge.find("qop=\"auth\""), std::string::npos) << strChallenge;
    }
    // The service works on this same settings object, so it shows that the refused
    // SetDiscoveryMode was not carried out before the 401.
    EXPECT_TRUE(settings->discoverable());
}

TEST_F(OnvifAccessTest, DigestSignsInAcrossServicesAndCountsEachNonceUseOnce) {
    const std::string strNonce = challengeNonce();
    // An empty nonce would make the refusals below come out as expected for the wrong reason.
    ASSERT_FALSE(strNonce.empty());
    const std::string strInfo = device("GetDeviceInformation");
    EXPECT_EQ(digestPost(kDevice, strInfo, authorization(strNonce, kDevice, "00000001")), 200);
    // The same nonce at the next service, in MD5 this time: no stale round trip.
    EXPECT_EQ(digestPost(kImaging, imaging("GetImagingSettings"),
                         authorization(strNonce, kImaging, "00000002", "MD5")),
              200);
    // Apart from the first case, those made with the real nonce use counts not seen before, 3 to
    // 5. Each is then refused for the fault in its name and not for a count used twice.
    const struct {
        const char* name;
        std::string authorization;
    } kRefused[] = {
        {"a count used already", authorization(strNonce, kDevice, "00000001")},
        {"a wrong password", authorization(strNonce, kDevice, "00000003", "SHA-256", "guess")},
        {"another uri than the one asked", authorization(strNonce, kMedia, "00000004")},
        {"a nonce this camera did not make", authorization("MTIzNDU2Nzg5MA", kDevice, "00000001")},
        {"an algorithm not offered", authorization(strNonce, kDevice, "00000005", "SHA-512-256")},
        {"a header that is not Digest", "Basic YWRtaW46c2VjcmV0"},
        {"an unterminated quote", "Digest username=\"admin"},
    };
    for (const auto& stCase : kRefused) {
        SCOPED_TRACE(stCase.name);
        const HttpAnswer stAnswer =
            post(kDevice, envelope(strInfo, {}), {{"authorization", stCase.authorization}});
        EXPECT_EQ(stAnswer.status, 401);
        ASSERT_TRUE(stAnswer.headers.count("WWW-Authenticate"));
        // The stale mark tells a client to try again with a new nonce and the same password. On
        // any of these faults that would send it round in circles.
        EXPECT_EQ(stAnswer.headers.at("WWW-Authenticate").find("stale"), std::string::npos);
    }
}

// A nonce handed out at the fixture's 12:00:00 has to be too old by 12:06:00. The header is right
// in everything else, which is when stale=true is due.
TEST_F(OnvifAccessTest, AnExpiredNonceIsStaleAndANewOneSignsIn) {
    const std::string strNonce = challengeNonce();
    session.setClock({12, 6, 0});
    const HttpAnswer stAnswer =
        post(kDevice, envelope(device("GetDeviceInformation"), {}),
             {{"authorization", authorization(strNonce, kDevice, "00000001")}});
    EXPECT_EQ(stAnswer.status, 401);
    ASSERT_TRUE(stAnswer.headers.count("WWW-Authenticate"));
    EXPECT_NE(stAnswer.headers.at("WWW-Authenticate").find("stale=true"), std::string::npos);
    // The new nonce is fetched under the moved clock, and its count starts at 1 again because
    // counts belong to a nonce.
    EXPECT_EQ(digestPost(kDevice, device("GetDeviceInformation"),
                         authorization(challengeNonce(), kDevice, "00000001")),
              200);
}

TEST_F(OnvifAccessTest, ANonceAgainWithANewCreatedIsATokenAndOnlyAnExactReplayIsRefused) {
    const std::string strGet = imaging("GetImagingSettings");
    Token stFirst("admin", "secret", 0, "c2hvcnQ");  // "short", unpadded
    stFirst.created = "2024-01-01T12:00:00.100Z";
    // A copy keeps user, password and nonce, so the tokens differ in Created alone.
    Token stLater = stFirst;
    // In the same second as the first, 250 ms later: a check that dropped the fraction would take
    // the two for one.
    stLater.created = "2024-01-01T12:00:00.350Z";
    Token stWhole = stFirst;
    stWhole.created = "2024-01-01T12:00:01Z";
    EXPECT_EQ(post(kImaging, envelope(strGet, stFirst)).status, 200);
    EXPECT_EQ(post(kImaging, envelope(strGet, stLater)).status, 200);
    EXPECT_EQ(post(kImaging, envelope(strGet, stWhole)).status, 200);
    // Nonce and Created are now both the same as in an accepted token. That is a 400 that names
    // the reason, not the 401 of a wrong password.
    const HttpAnswer stAgain = post(kImaging, envelope(strGet, stLater));
    EXPECT_EQ(stAgain.status, 400);
    EXPECT_NE(stAgain.body.find("used already"), std::string::npos) << stAgain.body;
}

TEST_F(OnvifAccessTest, AddressesTakeTheSchemeHostAndPortOfTheRequest) {
    const struct {
        // Goes into the listener, which decides between http and https. Nothing in the request
        // says so.
        bool tls;
        const char* host;
        // The start expected of each service address. A host without a port gets the listener's
        // 9443, a port that is given stays even when it is the default 443, IPv6 keeps its
        // brackets, and text that is no plain host gives way to 127.0.0.1.
        const char* address;
    } kCases[] = {
        {false, "127.0.0.1:8088", "http://127.0.0.1:8088"},
        {true, "192.0.2.7:8443", "https://192.0.2.7:8443"},
        {true, "camera.local", "https://camera.local:9443"},
        {true, "[2001:db8::7]", "https://[2001:db8::7]:9443"},
        {true, "[2001:db8::7]:443", "https://[2001:db8::7]:443"},
        {false, "evil.example/x?", "http://127.0.0.1:9443"},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.host);
        // 9443 appears in none of the Host values, so an address that holds it took its port from
        // the listener.
        restart({stCase.tls, 9443});
        // GetServices is answered without signing in, so no token is needed.
        const HttpAnswer stAnswer = service->handle(kDevice, {{"host", stCase.host}},
                                                    envelope(device("GetServices",
                                                                    "<tds:IncludeCapability>false"
                                                                    "</tds:IncludeCapability>"),
                                                             {}));
        ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
        for (const char* szPath : {kDevice, kMedia, kImaging})
            EXPECT_NE(stAnswer.body.find(std::string("<tds:XAddr>") + stCase.address + szPath +
                                         "</tds:XAddr>"),
                      std::string::npos)
                << stAnswer.body;
    }
}

}  // namespace
