// The streams as the Media service gives and sets them: their URIs while they
// are served, their encoders within the options, kept in the root.
#include <sys/stat.h>

#include <fstream>

#include "OnvifFixture.h"

namespace {

using namespace onvif_test;

// These tests send SOAP requests to the Media and Device services and check the XML that comes
// back, the streams handed to a recording callback and the settings file under the session's root.
// The helpers build request fragments, post them and return the body for searches of exact text.
// Most of what a test learns about the encoder comes from reading it back through the service, and
// a restart between a set and a read shows whether the value came from the file. URIs and applied
// sets need serveStreams first, while options and the encoder configuration are read without it.
std::string streamUri(const char* p_szProfile, const char* p_szStream, const char* p_szProtocol) {
    return std::string("<trt:StreamSetup><tt:Stream>") + p_szStream +
           "</tt:Stream><tt:Transport><tt:Protocol>" + p_szProtocol +
           "</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>" + p_szProfile +
           "</trt:ProfileToken>";
}

// The fixture adds a recording callback and short reads to the service set-up it inherits. Its
// helpers use the inherited session and streams, so they follow whatever state a restart has left.
class OnvifStreamsTest : public OnvifServiceTest {
  protected:
    // As serve does once the RTSP server listens: what reaches the stream is recorded.
    void serveStreams() {
        // Returning true tells the caller that the stream took the settings, so a set that reaches
        // this point can succeed. The string argument is left unnamed because this callback has
        // nothing to say in it. The lambda holds this, so the fixture must outlive its use.
        streams->served(8554, [this](const media::RtspStream& p_stStream, std::string&) {
            applied.push_back(p_stStream);
            return true;
        });
    }
    // Posts with a token and expects 200. The check is EXPECT, as an ASSERT cannot return from a
    // function with a result; after a failure the body is still returned and the caller's search
    // fails as well.
    std::string read(const char* p_szOp, const std::string& p_strInner = "") {
        const HttpAnswer stAnswer = post(kMedia, envelope(media(p_szOp, p_strInner), Token()));
        EXPECT_EQ(stAnswer.status, 200) << stAnswer.body;
        return stAnswer.body;
    }
    std::string subEncoder() {
        return read("GetVideoEncoderConfiguration",
                    "<trt:ConfigurationToken>video_encoder_config_2</trt:ConfigurationToken>");
    }
    std::string streamsFile() const { return session.root() + "/onvif_streams.json"; }

    // One entry per call of the callback, in order. An empty vector therefore proves that a
    // refused set never got as far as the stream.
    std::vector<media::RtspStream> applied;
};

// What a client sends back after changing what it read.
struct Encoder {
    // All fields are strings so that a test can send values that are not numbers, such as a width
    // of "wide" or a rate of "7.5". The defaults together form a set the sub stream accepts, so
    // changing one field isolates the reason for a refusal.
    std::string token = "video_encoder_config_2", encoding = "H264", width = "320", height = "180",
                quality = "5", fps = "5", interval = "1", bitrate = "512", gop = "10",
                profile = "Baseline";

    // Places the fields in a complete configuration, with fixed multicast and timeout parts.
    // ForcePersistence is sent as false on purpose, because the restart test relies on the
    // settings being kept regardless.
    std::string request() const {
        return "<trt:Configuration token=\"" + token + "\"><tt:Name>x</tt:Name><tt:UseCount>1" +
               "</tt:UseCount><tt:Encoding>" + encoding + "</tt:Encoding><tt:Resolution>" +
               "<tt:Width>" + width + "</tt:Width><tt:Height>" + height +
               "</tt:Height></tt:Resolution><tt:Quality>" + quality +
               "</tt:Quality><tt:RateControl><tt:FrameRateLimit>" + fps +
               "</tt:FrameRateLimit><tt:EncodingInterval>" + interval +
               "</tt:EncodingInterval><tt:BitrateLimit>" + bitrate +
               "</tt:BitrateLimit></tt:RateControl><tt:H264><tt:GovLength>" + gop +
               "</tt:GovLength><tt:H264Profile>" + profile +
               "</tt:H264Profile></tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type>"
               "<tt:IPv4Address>239.1.1.1</tt:IPv4Address></tt:Address><tt:Port>5000</tt:Port>"
               "<tt:TTL>1</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>"
               "<tt:SessionTimeout>PT60S</tt:SessionTimeout></trt:Configuration>"
               "<trt:ForcePersistence>false</trt:ForcePersistence>";
    }
};

// What the service must answer after a set with Encoder's defaults. It is compared as one unbroken
// piece of text, so element order matters too, and a change to those defaults must be repeated
// here.
const char* const kSubSet =
    "<tt:Resolution><tt:Width>320</tt:Width><tt:Height>180</tt:Height></tt:Resolution>"
    "<tt:Quality>5</tt:Quality><tt:RateControl><tt:FrameRateLimit>5</tt:FrameRateLimit>"
    "<tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>512</tt:BitrateLimit>"
    "</tt:RateControl><tt:H264><tt:GovLength>10</tt:GovLength><tt:H264Profile>Baseline"
    "</tt:H264Profile>";

TEST_F(OnvifStreamsTest, StreamUrisAndTheirCapabilitiesOnlyWhileTheStreamsAreServed) {
    // Joins the answers of both services, since each states the streaming abilities in its own
    // form: attributes from Media, elements from Device. The Device request carries no token
    // values, unlike the Media one.
    const auto capabilities = [&] {
        return read("GetServiceCapabilities") +
               post(kDevice, envelope(device("GetCapabilities"), {})).body;
    };
    std::string strCaps = capabilities();
    // The search helper takes a whole answer, so the joined text is wrapped in one with status 200
    // and no other content.
    EXPECT_TRUE(holds({200, "", strCaps, {}},
                      "RTP_TCP=\"false\" RTP_RTSP_TCP=\"false\" NoRTSPStreaming=\"true\""))
        << strCaps;
    EXPECT_TRUE(holds({200, "", strCaps, {}}, "<tt:RTP_RTSP_TCP>false</tt:RTP_RTSP_TCP>"));
    // The reason given here must come back in the fault text, which is how a client learns why
    // there is no URI.
    streams->unserved("this sensorctl is built without streams");
    HttpAnswer stAnswer = post(
        kMedia,
        envelope(media("GetStreamUri", streamUri("profile_1", "RTP-Unicast", "RTSP")), Token()));
    // A service that cannot stream answers 500, while the bad requests in the table below answer
    // 400.
    EXPECT_EQ(stAnswer.status, 500);
    EXPECT_TRUE(holds(stAnswer, "ter:ActionNotSupported")) << stAnswer.body;
    EXPECT_TRUE(holds(stAnswer, "built without streams")) << stAnswer.body;

    serveStreams();
    strCaps = capabilities();
    EXPECT_TRUE(holds({200, "", strCaps, {}},
                      "RTPMulticast=\"false\" RTP_TCP=\"true\" RTP_RTSP_TCP=\"true\" "
                      "NoRTSPStreaming=\"false\""))
        << strCaps;
    EXPECT_TRUE(holds({200, "", strCaps, {}}, "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP>"));
    EXPECT_TRUE(holds({200, "", strCaps, {}}, "MaximumNumberOfProfiles=\"2\""));
    // Each row is a request with its own Host header. The URI takes its host from that header and
    // its port from serveStreams: "camera.local:8088" becomes "camera.local:8554". An IPv6 host
    // keeps its brackets, and a host without a port still gets 8554.
    const struct {
        const char* profile;
        const char* stream;
        const char* protocol;
        const char* host;
        const char* answer;  // the URI, or the fault's code
    } kCases[] = {
        {"profile_1", "RTP-Unicast", "RTSP", "127.0.0.1:8088", "rtsp://127.0.0.1:8554/main"},
        {"profile_2", "RTP-Unicast", "UDP", "camera.local:8088", "rtsp://camera.local:8554/sub"},
        {"profile_2", "RTP-Unicast", "TCP", "[::1]:8088", "rtsp://[::1]:8554/sub"},
        {"profile_1", "RTP-Unicast", "RTSP", "10.0.0.5", "rtsp://10.0.0.5:8554/main"},
        {"profile_1", "RTP-Multicast", "UDP", "127.0.0.1:8088", "ter:InvalidStreamSetup"},
        {"profile_1", "RTP-Unicast", "HTTP", "127.0.0.1:8088", "ter:InvalidStreamSetup"},
        {"profile_1", "", "", "127.0.0.1:8088", "ter:InvalidStreamSetup"},
        {"profile_9", "RTP-Unicast", "RTSP", "127.0.0.1:8088", "ter:NoProfile"},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(std::string(stCase.profile) + " " + stCase.stream + " " + stCase.protocol);
        stAnswer = post(kMedia,
                        envelope(media("GetStreamUri",
                                       streamUri(stCase.profile, stCase.stream, stCase.protocol)),
                                 Token()),
                        {{"host", stCase.host}});
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: it tells an expected URI from a fault code.
        if (std::string(stCase.answer).rfind("rtsp:", 0) == 0) {
            EXPECT_EQ(stAnswer.status, 200) << stAnswer.body;
            EXPECT_TRUE(holds(stAnswer, std::string("<tt:Uri>") + stCase.answer + "</tt:Uri>"))
                << stAnswer.body;
        } else {
            EXPECT_EQ(stAnswer.status, 400);
            EXPECT_TRUE(holds(stAnswer, stCase.answer)) << stAnswer.body;
        }
    }
    // A tunnel over HTTP is not served either, whatever the protocol says.
    stAnswer = post(
        kMedia,
        envelope(media("GetStreamUri",
                       "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                       "<tt:Protocol>RTSP</tt:Protocol><tt:Tunnel><tt:Protocol>HTTP</tt:Protocol>"
                       "</tt:Tunnel></tt:Transport></trt:StreamSetup>"
                       "<trt:ProfileToken>profile_1</trt:ProfileToken>"),
                 Token()));
    EXPECT_TRUE(holds(stAnswer, "ter:InvalidStreamSetup")) << stAnswer.body;
    // The snapshot is served over HTTP, so its URI keeps port 8088 and not the RTSP port, and its
    // path does not name the profile asked for.
    EXPECT_TRUE(holds(post(kMedia, envelope(media("GetSnapshotUri",
                                                  "<trt:ProfileToken>profile_2</trt:ProfileToken>"),
                                            Token())),
                      "<tt:Uri>http://127.0.0.1:8088/api/snapshot.jpg</tt:Uri>"));
}

TEST_F(OnvifStreamsTest, OptionsAreEachStreamsOwnOrAllOfThemWhenNoneIsNamed) {
    const std::string strSub =
        read("GetVideoEncoderConfigurationOptions",
             "<trt:ConfigurationToken>video_encoder_config_2</trt:ConfigurationToken>");
    // The main stream is asked for by profile token and the sub stream by configuration token, so
    // both ways of choosing one are exercised.
    const std::string strMain = read("GetVideoEncoderConfigurationOptions",
                                     "<trt:ProfileToken>profile_1</trt:ProfileToken>");
    const std::string strAll = read("GetVideoEncoderConfigurationOptions");
    const std::string strSmall =
        "<tt:ResolutionsAvailable><tt:Width>320</tt:Width><tt:Height>180</tt:Height>";
    const std::string strLarge =
        "<tt:ResolutionsAvailable><tt:Width>1280</tt:Width><tt:Height>720</tt:Height>";
    // The two ranges stand side by side in the answer, and the refusal test steps just outside
    // them: a GOP of 0 or 151, a rate of 0 or 16.
    const std::string strSubRanges =
        "<tt:GovLengthRange><tt:Min>1</tt:Min><tt:Max>150</tt:Max></tt:GovLengthRange>"
        "<tt:FrameRateRange><tt:Min>1</tt:Min><tt:Max>15</tt:Max></tt:FrameRateRange>";
    EXPECT_NE(strSub.find(strSmall), std::string::npos) << strSub;
    EXPECT_EQ(strSub.find(strLarge), std::string::npos);
    EXPECT_NE(strSub.find(strSubRanges), std::string::npos);
    EXPECT_NE(strSub.find("<tt:H264ProfilesSupported>Baseline</tt:H264ProfilesSupported>"
                          "<tt:H264ProfilesSupported>Main</tt:H264ProfilesSupported>"
                          "<tt:H264ProfilesSupported>High</tt:H264ProfilesSupported>"
                          "<tt:BitrateRange><tt:Min>64</tt:Min><tt:Max>2048</tt:Max>"),
              std::string::npos);
    EXPECT_NE(strMain.find(strLarge), std::string::npos) << strMain;
    EXPECT_EQ(strMain.find(strSmall), std::string::npos);
    EXPECT_NE(strAll.find(strLarge), std::string::npos) << strAll;
    EXPECT_NE(strAll.find(strSmall), std::string::npos);
    // With no stream named the ranges are widened to cover both: the upper bitrate is 8192 here,
    // where the sub stream alone stops at 2048.
    EXPECT_NE(strAll.find("<tt:BitrateRange><tt:Min>64</tt:Min><tt:Max>8192</tt:Max>"),
              std::string::npos);
}

TEST_F(OnvifStreamsTest, ASetWithinTheOptionsReachesTheStreamAndIsServedAfterARestart) {
    serveStreams();
    const HttpAnswer stAnswer =
        post(kMedia, envelope(media("SetVideoEncoderConfiguration", Encoder().request()), Token()));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    // Has to stop the test on failure, because the lines below index the first entry.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].name, "sub");
    // Comparing vectors checks five numbers at once and prints both lists when they differ.
    EXPECT_EQ((std::vector<int>{applied[0].width, applied[0].height, applied[0].fps,
                                applied[0].bitrateKbps, applied[0].gop}),
              (std::vector<int>{320, 180, 5, 512, 10}));
    // The request said "Baseline"; the stream gets the lower-case name, while the service goes on
    // answering with the capitalised one.
    EXPECT_EQ(applied[0].profile, "baseline");
    EXPECT_NE(subEncoder().find(kSubSet), std::string::npos) << subEncoder();
    // Kept though ForcePersistence said false: the flag is obsolete and taken as true.
    restart();
    // Tells a file that was read from one that was rejected; without it, a failure to load would
    // only show as default values below.
    ASSERT_TRUE(streamsLoaded) << streamsNote;
    EXPECT_NE(subEncoder().find(kSubSet), std::string::npos) << subEncoder();
    EXPECT_NE(read("GetProfile", "<trt:ProfileToken>profile_1</trt:ProfileToken>")
                  .find("<tt:Width>1280</tt:Width>"),
              std::string::npos)
        << "the main stream changed with the sub stream";
    // A client that sends only what it changes keeps the rest.
    ASSERT_EQ(post(kMedia, envelope(media("SetVideoEncoderConfiguration",
                                          "<trt:Configuration token=\"video_encoder_config_2\">"
                                          "<tt:H264><tt:GovLength>12</tt:GovLength></tt:H264>"
                                          "</trt:Configuration>"),
                                    Token()))
                  .status,
              200);
    // The request named only the GOP, so width 320 and profile Baseline must come from the earlier
    // set, while the GOP moves from 10 to 12.
    EXPECT_NE(subEncoder().find("<tt:Width>320</tt:Width>"), std::string::npos) << subEncoder();
    EXPECT_NE(subEncoder().find("<tt:GovLength>12</tt:GovLength><tt:H264Profile>Baseline"),
              std::string::npos);
}

TEST_F(OnvifStreamsTest, ASetOutsideTheOptionsIsRefusedAndChangesNothing) {
    serveStreams();
    const std::string strBefore = subEncoder();
    // A pointer to member lets a row name the one field it spoils. The bounds are tried one step
    // outside: bitrate 63 and 2049 against 64 to 2048. Profile names are case-sensitive, so "high"
    // is refused though "High" is on offer.
    const struct {
        std::string Encoder::*field;
        const char* value;
        const char* code;
    } kCases[] = {
        {&Encoder::token, "video_encoder_config_9", "ter:NoConfig"},
        {&Encoder::encoding, "JPEG", "ter:ConfigModify"},
        {&Encoder::width, "1280", "ter:ConfigModify"},  // the main stream's size only
        {&Encoder::height, "181", "ter:ConfigModify"},
        {&Encoder::width, "wide", "ter:ConfigModify"},
        {&Encoder::fps, "0", "ter:ConfigModify"},
        {&Encoder::fps, "16", "ter:ConfigModify"},
        {&Encoder::fps, "7.5", "ter:ConfigModify"},
        {&Encoder::bitrate, "63", "ter:ConfigModify"},
        {&Encoder::bitrate, "2049", "ter:ConfigModify"},
        {&Encoder::gop, "0", "ter:ConfigModify"},
        {&Encoder::gop, "151", "ter:ConfigModify"},
        {&Encoder::profile, "Extended", "ter:ConfigModify"},
        {&Encoder::profile, "high", "ter:ConfigModify"},
        {&Encoder::quality, "3", "ter:ConfigModify"},
        {&Encoder::interval, "2", "ter:ConfigModify"},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.value);
        // Built anew for each row, so that a bad value from one row cannot cause the refusal
        // expected in the next.
        Encoder stEncoder;
        stEncoder.*stCase.field = stCase.value;
        const HttpAnswer stAnswer = post(
            kMedia, envelope(media("SetVideoEncoderConfiguration", stEncoder.request()), Token()));
        EXPECT_EQ(stAnswer.status, 400);
        // The opening tag is part of the search, so the code must begin a fault value and not
        // merely occur in the message.
        EXPECT_TRUE(holds(stAnswer, std::string("<env:Value>") + stCase.code)) << stAnswer.body;
    }
    // Checked once after the loop: a single row that got through would leave an entry, a changed
    // answer or a file.
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(subEncoder(), strBefore);
    struct stat st;
    EXPECT_NE(0, stat(streamsFile().c_str(), &st)) << "a refused set wrote the file";
}

TEST_F(OnvifStreamsTest, SettingsThatDoNotReadAreSaidAndTheDefaultsServe) {
    // The width is passed as text so that a row can put it in quotes and make it a JSON string,
    // which is refused even though its digits are a valid size.
    const auto record = [](const char* p_szName, const char* p_szWidth, int p_nHeight) {
        return std::string("{\"name\": \"") + p_szName + "\", \"width\": " + p_szWidth +
               ", \"height\": " + std::to_string(p_nHeight) +
               ", \"fps\": 10, \"bitrate_kbps\": 1024, \"gop\": 20, \"profile\": \"main\"}";
    };
    // The rows go from broken JSON, through a wrong top-level type and a missing sub stream, to a
    // size the sub stream does not offer and a width of the wrong type. Only the size gets a
    // message naming the stream and the value.
    const struct {
        std::string text;
        const char* said;
    } kCases[] = {
        {"{\"streams\": [", "is not the stream settings"},
        {"[]", "is not the stream settings"},
        {"{\"streams\": [" + record("main", "1280", 720) + "]}", "is not the stream settings"},
        {"{\"streams\": [" + record("main", "1280", 720) + ", " + record("sub", "1280", 720) + "]}",
         "the sub stream: the size 1280x720 is not one of"},
        {"{\"streams\": [" + record("main", "\"1280\"", 720) + ", " + record("sub", "640", 360) +
             "]}",
         "is not the stream settings"},
    };
    // Read before any file is written, so it holds the built-in defaults against which each later
    // answer is compared.
    const std::string strDefault = subEncoder();
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.text);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the restart reads it.
        std::ofstream(streamsFile()) << stCase.text;
        restart();
        EXPECT_FALSE(streamsLoaded);
        EXPECT_NE(streamsNote.find(stCase.said), std::string::npos) << streamsNote;
        EXPECT_EQ(subEncoder(), strDefault);
    }
    // A set rewrites the file; one that cannot be kept is applied nowhere.
    serveStreams();
    // A directory occupying the temporary name keeps the service from writing its file there, so
    // the save fails. The set must then answer 500 and leave both the stream and the answered
    // settings as they were.
    ASSERT_EQ(0, mkdir((streamsFile() + ".tmp").c_str(), 0700));
    HttpAnswer stAnswer =
        post(kMedia, envelope(media("SetVideoEncoderConfiguration", Encoder().request()), Token()));
    EXPECT_EQ(stAnswer.status, 500);
    EXPECT_TRUE(holds(stAnswer, "ter:Action")) << stAnswer.body;
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(subEncoder(), strDefault);
    // Removing the directory clears the obstacle, and the same request now succeeds. This shows
    // that the earlier failure left nothing behind to block a retry.
    ASSERT_EQ(0, rmdir((streamsFile() + ".tmp").c_str()));
    stAnswer =
        post(kMedia, envelope(media("SetVideoEncoderConfiguration", Encoder().request()), Token()));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    // The last broken text was still in the file before the set, so a clean load here proves that
    // the set replaced it.
    restart();
    EXPECT_TRUE(streamsLoaded) << streamsNote;
    EXPECT_NE(subEncoder().find(kSubSet), std::string::npos);
}

}  // namespace
