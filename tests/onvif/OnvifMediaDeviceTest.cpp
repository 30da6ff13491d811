// What clients read on connecting (profile, encoder, capabilities, scopes)
// and what a set keeps across a restart.
#include "OnvifFixture.h"

namespace {

using namespace onvif_test;

bool holds(const HttpAnswer& p_stAnswer, const std::string& p_strText) {
    return p_stAnswer.body.find(p_strText) != std::string::npos;
}

TEST_F(OnvifServiceTest, TheProfileCarriesTheEncoderThatClientsReadWithoutLooking) {
    for (const std::string& strBody :
         {media("GetProfile", "<trt:ProfileToken>profile_1</trt:ProfileToken>"),
          media("GetProfiles"), media("GetVideoEncoderConfigurations"),
          media("GetVideoEncoderConfiguration",
                "<trt:ConfigurationToken>video_encoder_config_1</trt:ConfigurationToken>")}) {
        SCOPED_TRACE(strBody);
        const HttpAnswer stAnswer = post(kMedia, envelope(strBody, Token()));
        ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
        EXPECT_TRUE(holds(stAnswer,
                          "<tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>1280"
                          "</tt:Width><tt:Height>720</tt:Height></tt:Resolution>"))
            << stAnswer.body;
        EXPECT_TRUE(holds(stAnswer, "<tt:RateControl><tt:FrameRateLimit>25</tt:FrameRateLimit>"));
        EXPECT_TRUE(holds(stAnswer, "<tt:H264><tt:GovLength>"));
    }
    const struct {
        std::string body;
        const char* code;
    } kRefused[] = {
        {media("GetProfile", "<trt:ProfileToken>profile_2</trt:ProfileToken>"), "ter:NoProfile"},
        {media("GetProfile"), "ter:NoProfile"},
        {media("GetVideoEncoderConfiguration",
               "<trt:ConfigurationToken>x</trt:ConfigurationToken>"),
         "ter:NoConfig"},
        {media("GetSnapshotUri", "<trt:ProfileToken>profile_2</trt:ProfileToken>"),
         "ter:NoProfile"},
        {media("GetStreamUri", "<trt:ProfileToken>profile_1</trt:ProfileToken>"),
         "ter:ActionNotSupported"},
    };
    for (const auto& stCase : kRefused) {
        SCOPED_TRACE(stCase.body);
        const HttpAnswer stAnswer = post(kMedia, envelope(stCase.body, Token()));
        EXPECT_GE(stAnswer.status, 400);
        EXPECT_TRUE(holds(stAnswer, std::string("<env:Value>") + stCase.code)) << stAnswer.body;
    }
}

TEST_F(OnvifServiceTest, GetCapabilitiesAnswersTheCategoriesAsked) {
    const struct {
        const char* categories;
        std::vector<const char*> present, absent;
        const char* fault;
    } kCases[] = {
        {"", {"<tt:Device>", "<tt:Imaging>", "<tt:Media>"}, {}, nullptr},
        {"<tds:Category>All</tds:Category>", {"<tt:Device>", "<tt:Media>"}, {}, nullptr},
        {"<tds:Category>Media</tds:Category>",
         {"<tt:Media>"},
         {"<tt:Device>", "<tt:Imaging>"},
         nullptr},
        {"<tds:Category>Imaging</tds:Category><tds:Category>Device</tds:Category>",
         {"<tt:Device>", "<tt:Imaging>"},
         {"<tt:Media>"},
         nullptr},
        {"<tds:Category>PTZ</tds:Category>", {}, {}, "ter:NoSuchService"},
        {"<tds:Category>Events</tds:Category>", {}, {}, "ter:NoSuchService"},
        {"<tds:Category>Everything</tds:Category>", {}, {}, "ter:InvalidArgVal"},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.categories);
        const HttpAnswer stAnswer =
            post(kDevice, envelope(device("GetCapabilities", stCase.categories), {}));
        if (stCase.fault) {
            EXPECT_GE(stAnswer.status, 400);
            EXPECT_TRUE(holds(stAnswer, stCase.fault)) << stAnswer.body;
            continue;
        }
        EXPECT_EQ(stAnswer.status, 200) << stAnswer.body;
        for (const char* szPresent : stCase.present) EXPECT_TRUE(holds(stAnswer, szPresent));
        for (const char* szAbsent : stCase.absent) EXPECT_FALSE(holds(stAnswer, szAbsent));
    }
}

TEST_F(OnvifServiceTest, ServicesCarryTheCapabilitiesThatAreServed) {
    const HttpAnswer stAnswer = post(
        kDevice,
        envelope(device("GetServices", "<tds:IncludeCapability>true</tds:IncludeCapability>"), {}));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    EXPECT_TRUE(holds(stAnswer, "UsernameToken=\"true\" HttpDigest=\"true\"")) << stAnswer.body;
    EXPECT_TRUE(holds(stAnswer, "<tds:System DiscoveryResolve=\"true\" DiscoveryBye=\"true\""));
    EXPECT_TRUE(holds(stAnswer, "RTP_RTSP_TCP=\"false\" NoRTSPStreaming=\"true\""));
    EXPECT_TRUE(holds(stAnswer, "<tds:Capabilities><timg:Capabilities "));
}

TEST_F(OnvifServiceTest, ScopesAreKeptInTheRootAndFixedOnesStay) {
    const auto scopes = [&] { return post(kDevice, envelope(device("GetScopes"), Token())); };
    EXPECT_TRUE(holds(scopes(),
                      "<tt:ScopeDef>Fixed</tt:ScopeDef><tt:ScopeItem>onvif://"
                      "www.onvif.org/type/video_encoder</tt:ScopeItem>"));
    const std::string strName = "onvif://www.onvif.org/name/gate%20camera";
    const std::string strRoom = "onvif://www.onvif.org/location/room101";
    ASSERT_EQ(
        post(kDevice,
             envelope(device("SetScopes", "<tds:Scopes>" + strName + "</tds:Scopes>"), Token()))
            .status,
        200);
    ASSERT_EQ(post(kDevice,
                   envelope(device("AddScopes", "<tds:ScopeItem>" + strRoom + "</tds:ScopeItem>"),
                            Token()))
                  .status,
              200);
    restart();
    HttpAnswer stAnswer = scopes();
    EXPECT_TRUE(holds(stAnswer, "<tt:ScopeDef>Configurable</tt:ScopeDef><tt:ScopeItem>" + strName));
    EXPECT_TRUE(holds(stAnswer, strRoom));
    EXPECT_FALSE(holds(stAnswer, "location/unknown")) << "SetScopes kept the old location";
    const struct {
        const char* op;
        std::string item;
        const char* code;
    } kRefused[] = {
        {"RemoveScopes", "onvif://www.onvif.org/type/video_encoder", "ter:ScopeOverwrite"},
        {"SetScopes", "onvif://www.onvif.org/hardware/x", "ter:InvalidArgVal"},
        {"RemoveScopes", "onvif://www.onvif.org/name/other", "ter:NoScope"},
        {"AddScopes", "onvif://www.onvif.org/name/a b", "ter:InvalidArgVal"},
    };
    for (const auto& stCase : kRefused) {
        SCOPED_TRACE(stCase.item);
        const char* szElement = std::string(stCase.op) == "SetScopes" ? "Scopes" : "ScopeItem";
        stAnswer =
            post(kDevice, envelope(device(stCase.op, std::string("<tds:") + szElement + ">" +
                                                         stCase.item + "</tds:" + szElement + ">"),
                                   Token()));
        EXPECT_GE(stAnswer.status, 400);
        EXPECT_TRUE(holds(stAnswer, stCase.code)) << stAnswer.body;
    }
    stAnswer = post(
        kDevice, envelope(device("RemoveScopes", "<tds:ScopeItem>" + strRoom + "</tds:ScopeItem>"),
                          Token()));
    EXPECT_TRUE(holds(stAnswer, "<tds:ScopeItem>" + strRoom)) << stAnswer.body;
    EXPECT_FALSE(holds(scopes(), strRoom));
    EXPECT_TRUE(holds(scopes(), strName));
}

TEST_F(OnvifServiceTest, ForcePersistenceAbsentOrTrueWritesToFlashAndFalseDoesNot) {
    const struct {
        const char* persist;
        int afterRestart;
    } kCases[] = {{nullptr, 61}, {"true", 62}, {"false", 62}, {"1", 64}, {"0", 64}};
    int nValue = 60;
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.persist ? stCase.persist : "absent");
        ++nValue;
        const HttpAnswer stAnswer =
            post(kImaging,
                 envelope(setting("<tt:Brightness>" + std::to_string(nValue) + "</tt:Brightness>",
                                  stCase.persist),
                          Token()));
        ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
        EXPECT_EQ(value(34), nValue) << "not applied";
        restart();
        EXPECT_EQ(value(34), stCase.afterRestart);
    }
}

TEST_F(OnvifServiceTest, ASetReachesOpenPagesAsOneValuesEventWithItsKeys) {
    std::vector<sensorctl::Change> vecChanges;
    api->subscribe([&](const sensorctl::Change& p_stChange) { vecChanges.push_back(p_stChange); });
    ASSERT_EQ(post(kImaging, envelope(setting("<tt:Brightness>70</tt:Brightness>"
                                              "<tt:Contrast>30</tt:Contrast>",
                                              "false"),
                                      Token()))
                  .status,
              200);
    ASSERT_EQ(vecChanges.size(), 1u);
    EXPECT_EQ(vecChanges[0].kind, "values");
    EXPECT_TRUE(vecChanges[0].kept);
    std::vector<uint32_t> vecKeys;
    for (const sensorctl::KeyValue& stValue : vecChanges[0].params) vecKeys.push_back(stValue.id);
    EXPECT_EQ(vecKeys, (std::vector<uint32_t>{34, 2353}));
    // A read publishes nothing.
    post(kImaging, envelope(imaging("GetImagingSettings"), Token()));
    EXPECT_EQ(vecChanges.size(), 1u);
}

}  // namespace
