// The ONVIF services driven through their one entry point on a fresh dome,
// with a client's UsernameToken made as clients make it.
#ifndef TESTS_ONVIF_ONVIFFIXTURE_H
#define TESTS_ONVIF_ONVIFFIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>

#include "DeviceRoot.h"
#include "LocalApi.h"
#include "OnvifService.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace onvif_test {

using onvif::HttpAnswer;
using sensorctl::Session;
using sensorctl::SessionOptions;

// The paths serve three ends: where a request is sent, the uri that goes into a Digest hash, and
// the end of the addresses handed out.
const char* const kImaging = "/onvif/imaging_service";
const char* const kDevice = "/onvif/device_service";
const char* const kMedia = "/onvif/media_service";
// The Type that marks the Password element as a digest and not as plain text.
const char* const kDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#"
    "PasswordDigest";

// A plain search in the body, so prefixes, spaces and attribute order must be just as the service
// writes them.
inline bool holds(const HttpAnswer& p_stAnswer, const std::string& p_strText) {
    return p_stAnswer.body.find(p_strText) != std::string::npos;
}

// What one UsernameToken is made from. envelope() fills an empty nonce or created in a copy, so
// the same Token sent twice goes out with two nonces. A test of replays has to set both fields
// itself.
struct Token {
    explicit Token(std::string p_strUser = "admin", std::string p_strPassword = "secret",
                   int64_t p_nSkew = 0, std::string p_strNonce = "")
        : user(std::move(p_strUser)),
          password(std::move(p_strPassword)),
          skew(p_nSkew),
          nonce(std::move(p_strNonce)) {}
    std::string user;
    // Goes into the digest only and is not sent.
    std::string password;
    // With -60 the token is made a minute behind the device. It counts for nothing once created is
    // set.
    int64_t skew;         // seconds from the device's clock
    std::string nonce;    // a fresh one when empty
    std::string created;  // the device's clock and the skew when empty
};

// Runs the whole service in the test's process. open() builds the session, then the API, settings
// and streams, and last the service that is given them all. close() takes them down in reverse,
// and restart() does both on the same root, so only what was written there lasts.
class OnvifServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The simulators are shared by the whole process, so calls and settings left by an earlier
        // test must go before the session opens.
        host_sim::reset();
        isp_sim::reset();
        stOptions.root = root.dir() + "/dome";
        stOptions.dataDir = SENSOR_SAMPLE_DEVICE_DIR;
        stOptions.deviceGiven = true;
        stOptions.device = sensorctl::Device::Dome;
        // A fixed noon gives the tests a known start from which to reckon the age of nonces and
        // tokens.
        stOptions.clock = sensorctl::ClockTime{12, 0, 0};
        open();
    }
    void open(onvif::Listener p_stListener = {false, 8088}) {
        std::vector<std::string> vecNotes;
        std::string strError;
        ASSERT_TRUE(session.open(stOptions, vecNotes, strError)) << strError;
        host_sim::setTimeScale(0);
        api = std::make_unique<sensorctl::LocalApi>(session, "test");
        onvif::ImagingMap objMap;
        ASSERT_TRUE(objMap.load(ONVIF_MAP_FILE, strError)) << strError;
        settings = std::make_unique<onvif::DeviceSettings>();
        ASSERT_TRUE(settings->load(session.root(), strError)) << strError;
        streams = std::make_unique<onvif::MediaStreams>();
        // Kept, not asserted: the service is built even when the stream settings do not load, and
        // a test can look at the result and the note.
        streamsLoaded = streams->load(session.root(), streamsNote);
        // The one user is the same as the default of Token, so a Token() signs in.
        service = std::make_unique<onvif::OnvifService>(
            *api, objMap, onvif::Users{{"admin", "secret"}}, *settings, *streams, p_stListener);
    }
    // As the camera restarts: everything not written to flash is gone.
    void restart(onvif::Listener p_stListener = {false, 8088}) {
        close();
        open(p_stListener);
    }
    void close() {
        // The service goes first, as it was built on the objects below it, and the session last,
        // as the API was built on it.
        service.reset();
        streams.reset();
        settings.reset();
        api.reset();
        session.close();
    }
    void TearDown() override { close(); }

    std::string envelope(const std::string& p_strBody, const std::optional<Token>& p_optToken) {
        std::string strHeader;
        if (p_optToken) {
            Token stToken = *p_optToken;
            // The counter sets each generated nonce apart from those before it.
            if (stToken.nonce.empty())
                stToken.nonce = "bm9uY2Ut" + std::to_string(++nonces) + "AA==";
            // Cuts the text to whole base64 groups of four. With counter 1 the 13 characters
            // bm9uY2Ut1AA== become the 12 of bm9uY2Ut1AA=. A nonce set by a test is cut as well,
            // so seven characters go out as four.
            stToken.nonce = stToken.nonce.substr(0, stToken.nonce.size() / 4 * 4);
            const std::string strCreated =
                stToken.created.empty()
                    ? onvif::formatDateTime(onvif::onvifClock(*api) + stToken.skew)
                    : stToken.created;
            strHeader =
                "<s:Header><wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
                "oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
                "xmlns:wsu=\"http://docs.oasis-open.org/"
                "wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\"><wsse:UsernameToken>"
                "<wsse:Username>" +
                stToken.user + "</wsse:Username><wsse:Password Type=\"" + kDigestType + "\">" +
                onvif::passwordDigest(stToken.nonce, strCreated, stToken.password) +
                "</wsse:Password><wsse:Nonce>" + stToken.nonce + "</wsse:Nonce><wsu:Created>" +
                strCreated + "</wsu:Created></wsse:UsernameToken></wsse:Security></s:Header>";
        }
        // Declares tt and timg for every body. The tds and trt prefixes are declared by device()
        // and media() on their own elements.
        return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
               "xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
               "xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\">" +
               strHeader + "<s:Body>" + p_strBody + "</s:Body></s:Envelope>";
    }
    HttpAnswer post(const char* p_szPath, const std::string& p_strBody,
                    std::map<std::string, std::string> p_mapHeaders = {}) {
        // emplace leaves a host that the test passed in place and adds this one only when there is
        // none.
        p_mapHeaders.emplace("host", "127.0.0.1:8088");
        return service->handle(p_szPath, p_mapHeaders, p_strBody);
    }
    // Puts the video source token into every operation, so one that takes no token has to be
    // written out by hand.
    static std::string imaging(const std::string& p_strOp, const std::string& p_strInner = "") {
        return "<timg:" + p_strOp +
               "><timg:VideoSourceToken>video_source_1</timg:VideoSourceToken>" + p_strInner +
               "</timg:" + p_strOp + ">";
    }
    // p_szPersist: the ForcePersistence text, none when null.
    static std::string setting(const std::string& p_strSettings,
                               const char* p_szPersist = nullptr) {
        return imaging("SetImagingSettings",
                       "<timg:ImagingSettings>" + p_strSettings + "</timg:ImagingSettings>" +
                           (p_szPersist ? std::string("<timg:ForcePersistence>") + p_szPersist +
                                              "</timg:ForcePersistence>"
                                        : ""));
    }
    static std::string device(const std::string& p_strOp, const std::string& p_strInner = "") {
        return "<tds:" + p_strOp + " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">" +
               p_strInner + "</tds:" + p_strOp + ">";
    }
    static std::string media(const std::string& p_strOp, const std::string& p_strInner = "") {
        return "<trt:" + p_strOp + " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\">" +
               p_strInner + "</trt:" + p_strOp + ">";
    }
    int value(int p_nKey) {
        int nValue = -1;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A failed read
        // is reported and the test goes on.
        EXPECT_TRUE(session.controller().getParameter(p_nKey, nValue));
        return nValue;
    }
    // Looks through all calls recorded since the simulator was last reset and counts one with opt
    // 0 as a set.
    static bool anySet() {
        for (const isp_sim::Call& stCall : isp_sim::calls())
            if (stCall.opt == 0) return true;
        return false;
    }

    // Declared first and so destroyed last, after the session and the services that work on its
    // directory.
    DeviceRoot root{DeviceRoot::Empty};
    SessionOptions stOptions;
    Session session;
    std::unique_ptr<sensorctl::LocalApi> api;
    std::unique_ptr<onvif::DeviceSettings> settings;
    std::unique_ptr<onvif::MediaStreams> streams;
    bool streamsLoaded = false;
    std::string streamsNote;  // why the stream settings did not load
    std::unique_ptr<onvif::OnvifService> service;
    // Not set back by restart(), so a nonce made after it is still a new one.
    int nonces = 0;
};

}  // namespace onvif_test

#endif
