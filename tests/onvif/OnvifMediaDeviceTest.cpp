// What clients read on connecting (profile, encoder, capabilities, scopes)
// and what a set keeps across a restart.
#include "OnvifFixture.h"

namespace {

using namespace onvif_test;

// Two tables drive the test: requests that must answer with the right encoder blocks, then
// requests that must be refused with the right code. The expected blocks are long runs of XML
// compared as text, so the order of the elements counts as much as their values.
TEST_F(OnvifServiceTest, EachProfileCarriesItsOwnStreamsEncoderThatClientsReadWithoutLooking) {
    // The two blocks differ in size, frame rate, bitrate, GOP length and H.264 profile, so an
    // answer that gives one profile the other's encoder is caught. Both GOP lengths span two
    // seconds: 50 frames at 25 a second here, 20 frames at 10 a second for the sub stream.
    const std::string strMain =
        "<tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>1280</tt:Width><tt:Height>720"
        "</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality><tt:RateControl>"
        "<tt:FrameRateLimit>25</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval>"
        "<tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl><tt:H264><tt:GovLength>50"
        "</tt:GovLength><tt:H264Profile>High</tt:H264Profile></tt:H264>";
    const std::string strSub =
        "<tt:Resolution><tt:Width>640</tt:Width><tt:Height>360</tt:Height></tt:Resolution>"
        "<tt:Quality>5</tt:Quality><tt:RateControl><tt:FrameRateLimit>10</tt:FrameRateLimit>"
        "<tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>1024</tt:BitrateLimit>"
        "</tt:RateControl><tt:H264><tt:GovLength>20</tt:GovLength><tt:H264Profile>Main"
        "</tt:H264Profile></tt:H264>";
    // Where a single configuration is asked for, the other one's block goes into absent; where all
    // are listed, both stand in present. The UseCount of 2 is that of the source configuration,
    // which both profiles share.
    const struct {
        std::string body;
        std::vector<std::string> present, absent;
    } kCases[] = {
        {media("GetProfiles"),
         {"<trt:Profiles token=\"profile_1\"", "<trt:Profiles token=\"profile_2\"", strMain, strSub,
          "<tt:SessionTimeout>PT20S</tt:SessionTimeout>"},
         {}},
        {media("GetProfile", "<trt:ProfileToken>profile_2</trt:ProfileToken>"),
         {"<tt:Name>sub</tt:Name>", "token=\"video_encoder_config_2\"", strSub,
          "<tt:UseCount>2</tt:UseCount><tt:SourceToken>video_source_1</tt:SourceToken>"},
         {strMain}},
        {media("GetVideoEncoderConfigurations"), {strMain, strSub}, {}},
        {media("GetVideoEncoderConfiguration",
               "<trt:ConfigurationToken>video_encoder_config_1</trt:ConfigurationToken>"),
         {strMain},
         {strSub}},
        {media("GetCompatibleVideoEncoderConfigurations",
               "<trt:ProfileToken>profile_2</trt:ProfileToken>"),
         {strSub},
         {strMain}},
        {media("GetGuaranteedNumberOfVideoEncoderInstances",
               "<trt:ConfigurationToken>video_source_config_1</trt:ConfigurationToken>"),
         {"<trt:TotalNumber>2</trt:TotalNumber><trt:H264>2</trt:H264>"},
         {}},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.body);
        const HttpAnswer stAnswer = post(kMedia, envelope(stCase.body, Token()));
        // A wrong status ends the whole test here, the refused table included, because there would
        // be no proper answer to search.
        ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
        for (const std::string& strPresent : stCase.present)
            EXPECT_TRUE(holds(stAnswer, strPresent)) << strPresent << "\n" << stAnswer.body;
        for (const std::string& strAbsent : stCase.absent)
            EXPECT_FALSE(holds(stAnswer, strAbsent)) << stAnswer.body;
    }
    // An unknown profile token and a missing one get the same code. A token must also be of the
    // right kind: video_encoder_config_1 is accepted by GetVideoEncoderConfiguration above, yet
    // the instance count wants a source configuration and answers ter:NoConfig.
    const struct {
        std::string body;
        const char* code;
    } kRefused[] = {
        {media("GetProfile", "<trt:ProfileToken>profile_3</trt:ProfileToken>"), "ter:NoProfile"},
        {media("GetProfile"), "ter:NoProfile"},
        {media("GetVideoEncoderConfiguration",
               "<trt:ConfigurationToken>x</trt:ConfigurationToken>"),
         "ter:NoConfig"},
        {media("GetCompatibleVideoEncoderConfigurations", "<trt:ProfileToken>x</trt:ProfileToken>"),
         "ter:NoProfile"},
        {media("GetGuaranteedNumberOfVideoEncoderInstances",
               "<trt:ConfigurationToken>video_encoder_config_1</trt:ConfigurationToken>"),
         "ter:NoConfig"},
        {media("GetVideoEncoderConfigurationOptions",
               "<trt:ConfigurationToken>x</trt:ConfigurationToken>"),
         "ter:NoConfig"},
        {media("GetSnapshotUri", "<trt:ProfileToken>profile_3</trt:ProfileToken>"),
         "ter:NoProfile"},
    };
    for (const auto& stCase : kRefused) {
        SCOPED_TRACE(stCase.body);
        const HttpAnswer stAnswer = post(kMedia, envelope(stCase.body, Token()));
        EXPECT_GE(stAnswer.status, 400);
        // The code is looked for right behind the opening Value tag, so one that merely turns up
        // in the fault's wording does not pass.
        EXPECT_TRUE(holds(stAnswer, std::string("<env:Value>") + stCase.code)) << stAnswer.body;
    }
}

TEST_F(OnvifServiceTest, GetCapabilitiesAnswersTheCategoriesAsked) {
    // Several categories add up, in whatever order they come, and naming none brings all three.
    // PTZ and Events are ONVIF categories that are not served here and give ter:NoSuchService,
    // while a word that is no category gives ter:InvalidArgVal. A null fault marks a case that
    // must succeed.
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
        // No token is sent: a client has to be able to ask for the capabilities before it signs
        // in.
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
    // With IncludeCapability true, each service entry embeds its own capabilities element, so the
    // flags below come from one request instead of one per service.
    const HttpAnswer stAnswer = post(
        kDevice,
        envelope(device("GetServices", "<tds:IncludeCapability>true</tds:IncludeCapability>"), {}));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    EXPECT_TRUE(holds(stAnswer, "UsernameToken=\"true\" HttpDigest=\"true\"")) << stAnswer.body;
    EXPECT_TRUE(holds(stAnswer, "<tds:System DiscoveryResolve=\"true\" DiscoveryBye=\"true\""));
    EXPECT_TRUE(holds(stAnswer, "RTP_RTSP_TCP=\"false\" NoRTSPStreaming=\"true\""));
    // The space after the element name makes sure that the imaging capabilities carry attributes
    // and are not an empty element.
    EXPECT_TRUE(holds(stAnswer, "<tds:Capabilities><timg:Capabilities "));
}

// The order matters: the scopes are set, then added to, then read after a restart, then put
// through refused requests, and the last reads show that those left the stored name alone.
TEST_F(OnvifServiceTest, ScopesAreKeptInTheRootAndFixedOnesStay) {
    // Sends a new request at each call, so every check sees the scopes as they are at that moment.
    const auto scopes = [&] { return post(kDevice, envelope(device("GetScopes"), Token())); };
    EXPECT_TRUE(holds(scopes(),
                      "<tt:ScopeDef>Fixed</tt:ScopeDef><tt:ScopeItem>onvif://"
                      "www.onvif.org/type/video_encoder</tt:ScopeItem>"));
    // The space in the name is written as %20. The refused table below sends a raw space in the
    // same place and expects ter:InvalidArgVal.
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
    // Without the restart the checks below could pass on values held in memory alone.
    restart();
    HttpAnswer stAnswer = scopes();
    EXPECT_TRUE(holds(stAnswer, "<tt:ScopeDef>Configurable</tt:ScopeDef><tt:ScopeItem>" + strName));
    EXPECT_TRUE(holds(stAnswer, strRoom));
    // SetScopes replaces the configurable scopes as a whole instead of merging them, so a list
    // that gives just a name drops the location that was there before.
    EXPECT_FALSE(holds(stAnswer, "location/unknown")) << "SetScopes kept the old location";
    // The code tells why a scope was refused: removing a fixed one is ter:ScopeOverwrite, removing
    // one that is not there is ter:NoScope, and a scope that may not be set or is badly written is
    // ter:InvalidArgVal.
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
        // SetScopes wraps its items in Scopes, AddScopes and RemoveScopes in ScopeItem. With the
        // wrong element the request could be refused for its form and not for the scope under
        // test.
        const char* szElement = std::string(stCase.op) == "SetScopes" ? "Scopes" : "ScopeItem";
        stAnswer =
            post(kDevice, envelope(device(stCase.op, std::string("<tds:") + szElement + ">" +
                                                         stCase.item + "</tds:" + szElement + ">"),
                                   Token()));
        EXPECT_GE(stAnswer.status, 400);
        EXPECT_TRUE(holds(stAnswer, stCase.code)) << stAnswer.body;
    }
    // RemoveScopes answers with the scopes it removed, so the room is expected in this answer and
    // missing from the next GetScopes.
    stAnswer = post(
        kDevice, envelope(device("RemoveScopes", "<tds:ScopeItem>" + strRoom + "</tds:ScopeItem>"),
                          Token()));
    EXPECT_TRUE(holds(stAnswer, "<tds:ScopeItem>" + strRoom)) << stAnswer.body;
    EXPECT_FALSE(holds(scopes(), strRoom));
    EXPECT_TRUE(holds(scopes(), strName));
}

TEST_F(OnvifServiceTest, ForcePersistenceAbsentOrTrueWritesToFlashAndFalseDoesNot) {
    // Each value is one higher than the last, so a restart shows which write reached flash. 61 and
    // 62 are kept; 63 is sent with false and falls back to 62; 64 is sent with 1 and kept; 65 is
    // sent with 0 and falls back to 64.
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
        // Checked before the restart: a set that is not to be persisted must still take effect at
        // once.
        EXPECT_EQ(value(34), nValue) << "not applied";
        restart();
        EXPECT_EQ(value(34), stCase.afterRestart);
    }
}

TEST_F(OnvifServiceTest, ASetReachesOpenPagesAsOneValuesEventWithItsKeys) {
    std::vector<sensorctl::Change> vecChanges;
    // The callback appends to the local vector by reference, so the vector has to stay alive for
    // as long as changes are published.
    api->subscribe([&](const sensorctl::Change& p_stChange) { vecChanges.push_back(p_stChange); });
    // ForcePersistence is false so that nothing is written to flash; a set that is written
    // publishes a second event, of kind flush.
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
    // Two fields in one request give one event with two keys, 34 for Brightness and then 2353 for
    // Contrast. The comparison depends on that order.
    EXPECT_EQ(vecKeys, (std::vector<uint32_t>{34, 2353}));
    // A read publishes nothing.
    post(kImaging, envelope(imaging("GetImagingSettings"), Token()));
    EXPECT_EQ(vecChanges.size(), 1u);
}

}  // namespace
