// The ONVIF services driven through their one entry point on a fresh dome:
// what a good client gets, and bad requests that must each be one fault with
// its code, change nothing, and leave the service answering.
#include "LiveUsers.h"
#include "OnvifFixture.h"

namespace {

using namespace onvif_test;

// Follows one request down to the module: the answer is checked first, then the values the module
// holds, then the file on disk.
TEST_F(OnvifServiceTest, ReadsSetsAndPersistsThroughTheModule) {
    HttpAnswer stAnswer = post(kImaging, envelope(imaging("GetImagingSettings"), Token()));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    EXPECT_NE(stAnswer.body.find("<tt:Brightness>50</tt:Brightness>"), std::string::npos);
    EXPECT_NE(stAnswer.body.find("<tt:Focus><tt:AutoFocusMode>AUTO</tt:AutoFocusMode></tt:Focus>"),
              std::string::npos)
        << stAnswer.body;
    // The set mixes three kinds of translation: Brightness 70 goes through unchanged, the choice
    // MANUAL becomes 1 under key 768, and CrGain is scaled, so that 100 arrives as 255 under key
    // 770.
    stAnswer = post(kImaging, envelope(setting("<tt:Brightness>70</tt:Brightness>"
                                               "<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode>"
                                               "<tt:CrGain>100</tt:CrGain></tt:WhiteBalance>",
                                               "true"),
                                       Token()));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    EXPECT_EQ(value(34), 70);
    EXPECT_EQ(value(768), 1);
    EXPECT_EQ(value(770), 255);
    struct stat st;
    // stat returning 0 is enough: the file exists under the session's root. What it contains is
    // not compared here.
    EXPECT_EQ(stat((session.root() + "/mnt/mtd/code/config_file/sensor0.cfg").c_str(), &st), 0)
        << "ForcePersistence wrote no scheme file";
}

TEST_F(OnvifServiceTest, OptionsNameOnlyWhatTheStyleOffers) {
    const HttpAnswer stAnswer = post(kImaging, envelope(imaging("GetOptions"), Token()));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    // Matching the element together with both limits ties the range 0 to 100 to YrGain itself and
    // not to some other field with the same limits.
    EXPECT_NE(stAnswer.body.find("<tt:YrGain><tt:Min>0</tt:Min><tt:Max>100</tt:Max></tt:YrGain>"),
              std::string::npos)
        << stAnswer.body;
    EXPECT_NE(stAnswer.body.find("<tt:AutoFocusModes>AUTO</tt:AutoFocusModes>"), std::string::npos);
    // The dome's ISP offers no gain-priority exposure, the style no offset: neither is named.
    EXPECT_EQ(stAnswer.body.find("Offset"), std::string::npos);
}

TEST_F(OnvifServiceTest, TheClockIsTheOneTheDigestCheckUses) {
    // Asked without a token, because a client needs the device's time before it can compute a
    // digest that the time check accepts.
    HttpAnswer stAnswer = post(kDevice, envelope("<GetSystemDateAndTime xmlns=\"http://"
                                                 "www.onvif.org/ver10/device/wsdl\"/>",
                                                 std::nullopt));
    ASSERT_EQ(stAnswer.status, 200);
    EXPECT_NE(
        stAnswer.body.find("<tt:Time><tt:Hour>12</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0"
                           "</tt:Second></tt:Time><tt:Date><tt:Year>2024</tt:Year>"),
        std::string::npos)
        << stAnswer.body;
    // A client four minutes off is still within the window, one six minutes off is not.
    EXPECT_EQ(post(kImaging, envelope(imaging("GetStatus"), Token("admin", "secret", 240))).status,
              200);
    session.setClock({12, 10, 0});
    // The third argument of Token shifts its time by that many seconds. The table of bad requests
    // refuses -301, which puts the edge of the window at about five minutes, and -360 is well past
    // it.
    EXPECT_EQ(post(kImaging, envelope(imaging("GetStatus"), Token("admin", "secret", -360))).status,
              400);
}

TEST_F(OnvifServiceTest, GetServicesListsEveryServiceAtTheAddressTheClientReached) {
    const HttpAnswer stAnswer =
        post(kDevice, envelope("<GetServices xmlns=\"http://www.onvif.org/ver10/device/wsdl\">"
                               "<IncludeCapability>false</IncludeCapability></GetServices>",
                               Token()));
    ASSERT_EQ(stAnswer.status, 200) << stAnswer.body;
    // Each namespace is searched for together with its address and major version, so a service
    // listed under another one's path fails. The order of the three in the answer does not matter.
    const struct {
        const char* ns;
        const char* path;
    } kListed[] = {{"http://www.onvif.org/ver10/device/wsdl", kDevice},
                   {"http://www.onvif.org/ver10/media/wsdl", "/onvif/media_service"},
                   {"http://www.onvif.org/ver20/imaging/wsdl", kImaging}};
    for (const auto& stListed : kListed)
        EXPECT_NE(stAnswer.body.find(std::string("<tds:Service><tds:Namespace>") + stListed.ns +
                                     "</tds:Namespace><tds:XAddr>http://127.0.0.1:8088" +
                                     stListed.path + "</tds:XAddr><tds:Version><tt:Major>2"),
                  std::string::npos)
            << stListed.path << ": " << stAnswer.body;
}

// The snapshot's address is the web server's, as the client reached it; the
// capabilities say there is one, and another profile is a fault.
TEST_F(OnvifServiceTest, GetSnapshotUriNamesTheWebSnapshot) {
    const char* const kMedia = "/onvif/media_service";
    // Starts with a space so that it can be appended straight to an element name. As a default
    // namespace it also covers the ProfileToken inside.
    const std::string strTrt = " xmlns=\"http://www.onvif.org/ver10/media/wsdl\"";
    const HttpAnswer stUri =
        post(kMedia, envelope("<GetSnapshotUri" + strTrt +
                                  "><ProfileToken>profile_1</ProfileToken>" + "</GetSnapshotUri>",
                              Token()));
    ASSERT_EQ(stUri.status, 200) << stUri.body;
    EXPECT_NE(stUri.body.find("<tt:Uri>http://127.0.0.1:8088/api/snapshot.jpg</tt:Uri>"),
              std::string::npos)
        << stUri.body;
    // The flag and the operation have to agree, since a client may read SnapshotUri here to decide
    // whether to ask for the address at all.
    const HttpAnswer stCaps =
        post(kMedia, envelope("<GetServiceCapabilities" + strTrt + "/>", Token()));
    ASSERT_EQ(stCaps.status, 200) << stCaps.body;
    EXPECT_NE(stCaps.body.find("SnapshotUri=\"true\""), std::string::npos) << stCaps.body;
    const HttpAnswer stOther =
        post(kMedia, envelope("<GetSnapshotUri" + strTrt + "><ProfileToken>other</ProfileToken>" +
                                  "</GetSnapshotUri>",
                              Token()));
    EXPECT_EQ(stOther.status, 400);
    EXPECT_NE(stOther.body.find("ter:NoProfile"), std::string::npos) << stOther.body;
    // A request with no token gets 401, whereas a token that fails its check, such as a stale or
    // replayed one, gets 400.
    EXPECT_EQ(post(kMedia, envelope("<GetSnapshotUri" + strTrt +
                                        "><ProfileToken>profile_1</ProfileToken></GetSnapshotUri>",
                                    std::nullopt))
                  .status,
              401)
        << "the address is given to signed-in clients only";
}

// Returns p_nDepth opening tags followed by as many closing ones: 2 gives <a><a></a></a>, and 0
// gives an empty string. The text is balanced, so a refusal has to come from its depth and not
// from a syntax error.
std::string nested(int p_nDepth) {
    std::string strText;
    for (int i = 0; i < p_nDepth; ++i) strText += "<a>";
    for (int i = 0; i < p_nDepth; ++i) strText += "</a>";
    return strText;
}

// One refused request. The name labels a failure, and the code must appear as a complete Value
// element in the fault.
struct BadCase {
    const char* name;
    const char* path;
    // A function and not a string, so each request is built when its turn comes: the token is made
    // just before it is sent, and the 10 MB text exists for its own case alone.
    std::function<std::string()> body;
    const char* code;
};

// Each entity repeats the one before it ten times: a is 10 characters, b is 100 and c is 1,000.
// The expanded text would still be small, so the refusal has to come from the entities and not
// from the size. The operation around them needs no token, which rules out a login fault.
const char* const kBillionLaughs =
    "<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY a \"aaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
    "<GetSystemDateAndTime xmlns=\"http://www.onvif.org/ver10/device/wsdl\">&c;"
    "</GetSystemDateAndTime></s:Body></s:Envelope>";

// Every case goes through the same loop, which checks the fault and its code, that no set reached
// the ISP, that the brightness still stands at 50, and that a good request is answered afterwards.
TEST_F(OnvifServiceTest, BadRequestsAreFaultsThatChangeNothing) {
    // A valid change that travels with most of the bad parts. If the service applied it before
    // finding the fault, key 34 would read 90 and not 50.
    const std::string strBright = "<tt:Brightness>90</tt:Brightness>";
    // Apart from the part under test the requests are meant to be good, so that the code names the
    // intended reason. The 10 MB case, for one, adds 10 << 20 = 10,485,760 spaces, which XML
    // allows between elements, so size is what gets it refused.
    const BadCase kCases[] = {
        {"no security header", kImaging, [&] { return envelope(setting(strBright), std::nullopt); },
         "ter:NotAuthorized"},
        {"wrong digest", kImaging,
         [&] { return envelope(setting(strBright), Token("admin", "guess")); },
         "ter:NotAuthorized"},
        {"unknown user", kImaging,
         [&] { return envelope(setting(strBright), Token("root", "secret")); },
         "ter:NotAuthorized"},
        {"stale time", kImaging,
         [&] { return envelope(setting(strBright), Token("admin", "secret", -301)); },
         "ter:NotAuthorized"},
        {"malformed XML", kImaging,
         [&] {
             // Cutting the last five characters leaves the end of the document incomplete, while
             // the token and the setting before it are still whole.
             std::string strText = envelope(setting(strBright), Token());
             return strText.substr(0, strText.size() - 5);
         },
         "ter:WellFormed"},
        {"10 MB body", kImaging,
         [&] { return envelope(setting(strBright + std::string(10 << 20, ' ')), Token()); },
         "ter:WellFormed"},
        {"10,000-deep nesting", kImaging,
         [&] { return envelope(setting(strBright) + nested(10000), Token()); }, "ter:WellFormed"},
        {"entity expansion", kDevice, [] { return std::string(kBillionLaughs); }, "ter:WellFormed"},
        {"unknown operation", kImaging, [&] { return envelope(imaging("SetWhatever"), Token()); },
         "ter:ActionNotSupported"},
        {"device operation at the imaging address", kImaging,
         [&] {
             // The same operation succeeds without a token at the device address, so the path it
             // was posted to is what makes it unknown here.
             return envelope(
                 "<GetSystemDateAndTime xmlns=\"http://www.onvif.org/ver10/device/"
                 "wsdl\"/>",
                 std::nullopt);
         },
         "ter:ActionNotSupported"},
        {"value outside the options", kImaging,
         [&] { return envelope(setting(strBright + "<tt:Contrast>100.5</tt:Contrast>"), Token()); },
         "ter:InvalidArgVal"},
        {"choice outside the options", kImaging,
         [&] {
             return envelope(setting(strBright + "<tt:IrCutFilter>DIM</tt:IrCutFilter>"), Token());
         },
         "ter:InvalidArgVal"},
        {"field the schema has and this camera maps not", kImaging,
         [&] {
             // Iris has to be refused and not skipped: a client told that its set succeeded would
             // believe the iris had been changed.
             return envelope(setting(strBright + "<tt:Exposure><tt:Mode>AUTO</tt:Mode>"
                                                 "<tt:Iris>0</tt:Iris></tt:Exposure>"),
                             Token());
         },
         "ter:InvalidArgVal"},
        {"another video source", kImaging,
         [&] {
             std::string strText = envelope(setting(strBright), Token());
             // The count of 14 is the length of video_source_1. The text must contain that token,
             // since find would otherwise return npos and replace would throw std::out_of_range.
             return strText.replace(strText.find("video_source_1"), 14, "video_source_2");
         },
         "ter:InvalidArgVal"},
        {"hex taken for a float", kImaging,
         [&] { return envelope(setting("<tt:Brightness>0x20</tt:Brightness>"), Token()); },
         "ter:InvalidArgVal"},
        {"INF for a float", kImaging,
         [&] { return envelope(setting("<tt:Brightness>INF</tt:Brightness>"), Token()); },
         "ter:InvalidArgVal"},
        {"two sets in one body", kImaging,
         [&] {
             // Each of the two sets would be accepted on its own; a body has to hold a single
             // operation.
             return envelope(setting(strBright) + setting("<tt:Contrast>10</tt:Contrast>"),
                             Token());
         },
         "ter:InvalidArgVal"},
        {"a SOAP 1.1 envelope", kDevice,
         [] {
             return std::string(
                 "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                 "<GetSystemDateAndTime xmlns=\"http://www.onvif.org/ver10/device/wsdl\"/>"
                 "</s:Body></s:Envelope>");
         },
         "env:VersionMismatch"},
        {"focus beyond the lens", kImaging,
         [&] {
             // An absolute position past the range is refused, unlike a relative move past the
             // end, which the focus test below expects to be clamped.
             return envelope(imaging("Move",
                                     "<timg:Focus><tt:Absolute><tt:Position>10001"
                                     "</tt:Position></tt:Absolute></timg:Focus>"),
                             Token());
         },
         "ter:InvalidArgVal"},
    };
    for (const BadCase& stCase : kCases) {
        SCOPED_TRACE(stCase.name);
        const std::string strBody = stCase.body();
        // Cleared right before the request, so that anySet looks at this case and not at calls
        // left over from the one before.
        isp_sim::clearCalls();
        const HttpAnswer stAnswer = post(stCase.path, strBody);
        EXPECT_GE(stAnswer.status, 400);
        EXPECT_NE(stAnswer.body.find("<env:Fault>"), std::string::npos) << stAnswer.body;
        EXPECT_NE(stAnswer.body.find("<env:Value>" + std::string(stCase.code) + "</env:Value>"),
                  std::string::npos)
            << stAnswer.body;
        EXPECT_FALSE(anySet()) << "a refused request reached the ISP";
        EXPECT_EQ(value(34), 50);
        // This good request also shows that the bad one left nothing behind, such as a half-read
        // body, that would spoil the next.
        EXPECT_EQ(post(kImaging, envelope(imaging("GetStatus"), Token())).status, 200)
            << "the service stopped answering";
    }
}

TEST_F(OnvifServiceTest, FloatsAreReadByTheirSchemaForms) {
    // All five are valid ways to write 55 as a schema float: outer blanks are dropped, a plus sign
    // and a bare trailing point are allowed, and 5.5E1 is 5.5 times 10. The table above holds the
    // counterparts, 0x20 and INF, which are refused.
    for (const char* szText : {"55", " 55.0 ", "+55", "5.5E1", "55."}) {
        SCOPED_TRACE(szText);
        const HttpAnswer stAnswer = post(
            kImaging,
            envelope(setting(std::string("<tt:Brightness>") + szText + "</tt:Brightness>", "false"),
                     Token()));
        EXPECT_EQ(stAnswer.status, 200) << stAnswer.body;
        EXPECT_EQ(value(34), 55);
        // Back to 50, so that the next form has to write 55 itself and cannot pass on the value
        // left by the previous one.
        session.controller().setParameter(34, 50, true);
    }
}

TEST_F(OnvifServiceTest, AVersionMismatchNamesTheEnvelopeThatIsSpoken) {
    // The body is empty, so the namespace of the envelope alone has to bring the answer. The
    // Upgrade header is how SOAP 1.2 tells a client which envelope it should use instead.
    const HttpAnswer stAnswer =
        post(kDevice,
             "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body/>"
             "</s:Envelope>");
    EXPECT_NE(stAnswer.body.find("<env:Header><env:Upgrade><env:SupportedEnvelope "
                                 "qname=\"env:Envelope\"/></env:Upgrade></env:Header>"),
              std::string::npos)
        << stAnswer.body;
}

TEST_F(OnvifServiceTest, AReplayedNonceIsRefused) {
    // The nonce is fixed and the text is built once, so both posts are the same byte for byte. The
    // digest and the time are as good the second time as the first, which leaves the nonce as the
    // reason to refuse.
    const std::string strRequest = envelope(setting("<tt:Brightness>60</tt:Brightness>"),
                                            Token("admin", "secret", 0, "cmVwbGF5"));
    ASSERT_EQ(post(kImaging, strRequest).status, 200);
    // Puts the brightness back by hand; otherwise 60 would be there already and a replay that was
    // applied could not be told from one that was refused.
    session.controller().setParameter(34, 50, true);
    const HttpAnswer stAgain = post(kImaging, strRequest);
    EXPECT_EQ(stAgain.status, 400);
    EXPECT_NE(stAgain.body.find("used already"), std::string::npos) << stAgain.body;
    EXPECT_EQ(value(34), 50);
}

// Open pages hear of what a request changed and of nothing else: reads and
// a refused set publish nothing, a set publishes its keys.
TEST_F(OnvifServiceTest, ASetPublishesItsKeysAndAReadNothing) {
    std::vector<sensorctl::Change> vecChanges;
    api->subscribe([&](const sensorctl::Change& p_stChange) { vecChanges.push_back(p_stChange); });
    for (const char* szRead : {"GetImagingSettings", "GetOptions", "GetStatus"})
        EXPECT_EQ(post(kImaging, envelope(imaging(szRead), Token())).status, 200) << szRead;
    // Calling front() is all right here because the message is evaluated when the expectation
    // fails, and then the vector holds at least one change.
    EXPECT_TRUE(vecChanges.empty()) << vecChanges.front().kind;

    // Makes the ISP refuse key 2353, the contrast. Brightness comes before it in the request, so a
    // set that published as it went would already have announced key 34.
    isp_sim::failCommand(2353, 0, -1);
    EXPECT_EQ(post(kImaging, envelope(setting("<tt:Brightness>80</tt:Brightness>"
                                              "<tt:Contrast>20</tt:Contrast>"),
                                      Token()))
                  .status,
              500);
    EXPECT_TRUE(vecChanges.empty()) << "a refused set changed nothing";
    // The next set must succeed, so the forced failure has to be gone before it is sent.
    isp_sim::clearFailures();

    // Three fields are sent but two count as changes: brightness goes from 50 to 80 because the
    // failed set was undone, saturation goes to 30, and contrast is sent as the 50 it already has.
    ASSERT_EQ(post(kImaging, envelope(setting("<tt:Brightness>80</tt:Brightness>"
                                              "<tt:Contrast>50</tt:Contrast>"
                                              "<tt:ColorSaturation>30</tt:ColorSaturation>"),
                                      Token()))
                  .status,
              200);
    // Without ForcePersistence the set is written to flash, and pages hear of that too.
    ASSERT_EQ(vecChanges.size(), 2u);
    EXPECT_EQ(vecChanges[0].kind, "values");
    EXPECT_EQ(vecChanges[1].kind, "flush");
    std::vector<std::pair<uint32_t, int32_t>> vecKeys;
    for (const sensorctl::KeyValue& stValue : vecChanges[0].params) {
        vecKeys.emplace_back(stValue.id, stValue.value);
        // Each published key carries a name beside its number, so a page can show the change
        // without a table of its own.
        EXPECT_FALSE(stValue.name.empty()) << stValue.id;
    }
    EXPECT_EQ(vecKeys, (std::vector<std::pair<uint32_t, int32_t>>{{34, 80}, {2337, 30}}))
        << "contrast held 50 already";
}

// The module refusing the second of two keys leaves the first as it was.
TEST_F(OnvifServiceTest, AFailedApplyPutsBackWhatItChanged) {
    // Both values sent below differ from the 50 that the keys hold, so a change that was not
    // undone would show as 80 or 20.
    isp_sim::failCommand(2353, 0, -1);
    const HttpAnswer stAnswer =
        post(kImaging,
             envelope(setting("<tt:Brightness>80</tt:Brightness><tt:Contrast>20</tt:Contrast>"),
                      Token()));
    // The request itself is valid and the module is what fails, hence 500 and not the 400 of a bad
    // value.
    EXPECT_EQ(stAnswer.status, 500);
    EXPECT_NE(stAnswer.body.find("nothing was changed"), std::string::npos) << stAnswer.body;
    EXPECT_EQ(value(34), 50);
    EXPECT_EQ(value(2353), 50);
}

TEST_F(OnvifServiceTest, FocusMovesThroughTheLensAndReportsThePtzState) {
    // Wraps one focus movement in a Move request with a new token, since a nonce is accepted once.
    const auto move = [&](const std::string& p_strMove) {
        return post(
            kImaging,
            envelope(imaging("Move", "<timg:Focus>" + p_strMove + "</timg:Focus>"), Token()));
    };
    const auto status = [&] {
        return post(kImaging, envelope(imaging("GetStatus"), Token())).body;
    };
    ASSERT_EQ(move("<tt:Absolute><tt:Position>2000</tt:Position></tt:Absolute>").status, 200);
    EXPECT_NE(status().find("<tt:Position>2000</tt:Position><tt:MoveStatus>IDLE"),
              std::string::npos);
    // From 2000 a distance of -5000 would lead to -3000; the move is accepted and stops at 0, the
    // end of the range.
    ASSERT_EQ(move("<tt:Relative><tt:Distance>-5000</tt:Distance></tt:Relative>").status, 200);
    EXPECT_NE(status().find("<tt:Position>0</tt:Position>"), std::string::npos) << "not clamped";
    // A continuous move has no target, so the lens keeps MOVING until Stop is sent. Key 1632 reads
    // 1 in the simulated ISP meanwhile.
    ASSERT_EQ(move("<tt:Continuous><tt:Speed>1</tt:Speed></tt:Continuous>").status, 200);
    EXPECT_NE(status().find("<tt:MoveStatus>MOVING"), std::string::npos);
    EXPECT_EQ(isp_sim::value(1632), 1u);
    ASSERT_EQ(post(kImaging, envelope(imaging("Stop"), Token())).status, 200);
    EXPECT_NE(status().find("<tt:MoveStatus>IDLE"), std::string::npos);
    // Two kinds of movement in one request contradict each other, and the request is refused
    // instead of one of them being picked.
    EXPECT_EQ(move("<tt:Absolute><tt:Position>1</tt:Position></tt:Absolute>"
                   "<tt:Continuous><tt:Speed>1</tt:Speed></tt:Continuous>")
                  .status,
              400);
}

// The file as it stands decides: an edit by anyone counts from the next
// request, and a file that no longer reads lets no one in.
TEST_F(OnvifServiceTest, AUserTakenOutOfTheFileIsRefusedAtItsNextRequest) {
    std::string strError;
    ASSERT_TRUE(onvif::saveUsers(root.dir(), {{"admin", "secret"}}, strError)) << strError;
    onvif::LiveUsers objUsers(root.dir(), {{"admin", "secret"}});
    // The service now asks objUsers for the current list. The callback refers to a local object,
    // which must therefore outlive the requests sent here.
    service->followUsers([&objUsers] { return objUsers.current(); });
    const std::string strRequest = imaging("GetImagingSettings");
    EXPECT_EQ(post(kImaging, envelope(strRequest, Token())).status, 200);
    // Saving replaces the whole list, so this removes admin and adds viewer in one step. Both are
    // tried below, with no restart in between.
    ASSERT_TRUE(onvif::saveUsers(root.dir(), {{"viewer", "other"}}, strError)) << strError;
    EXPECT_NE(post(kImaging, envelope(strRequest, Token())).status, 200);
    EXPECT_EQ(post(kImaging, envelope(strRequest, Token("viewer", "other"))).status, 200);
    // Mode 0644 lets others read the passwords, which makes the file unacceptable although its
    // content is unchanged. The last good list is not used in its place, so viewer is refused as
    // well.
    chmod(onvif::usersPath(root.dir()).c_str(), 0644);
    EXPECT_NE(post(kImaging, envelope(strRequest, Token("viewer", "other"))).status, 200);
}

TEST(OnvifUsersTest, TheFilesAreTheOwnersAndNoUserOrABadFileMeansNoStart) {
    // An empty root has no users file, so the first prepareOnvif has to fail, and its message must
    // name the command that creates a user.
    DeviceRoot objRoot(DeviceRoot::Empty);
    onvif::Users mapUsers;
    onvif::ImagingMap objMap;
    onvif::DeviceSettings objSettings;
    std::string strError;
    EXPECT_FALSE(onvif::prepareOnvif(objRoot.dir(), ONVIF_MAP_FILE, mapUsers, objSettings, objMap,
                                     strError));
    EXPECT_NE(strError.find("sensorctl user NAME"), std::string::npos) << strError;
    // The colon in the password checks that a name and its password are not confused when the file
    // is read back.
    ASSERT_TRUE(onvif::saveUsers(objRoot.dir(), {{"a", "p:w"}, {"b", "x"}}, strError)) << strError;
    struct stat st;
    ASSERT_EQ(stat(onvif::usersPath(objRoot.dir()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(
        onvif::prepareOnvif(objRoot.dir(), ONVIF_MAP_FILE, mapUsers, objSettings, objMap, strError))
        << strError;
    EXPECT_EQ(mapUsers, (onvif::Users{{"a", "p:w"}, {"b", "x"}}));
    // The device settings made at the first start keep their endpoint; a file
    // that is not theirs stops the start with its reason.
    std::string strEndpoint = objSettings.endpoint();
    // A second object loads the file by itself, so equal endpoints show that the value was stored
    // and not made anew.
    onvif::DeviceSettings objAgain;
    ASSERT_TRUE(objAgain.load(objRoot.dir(), strError)) << strError;
    EXPECT_EQ(objAgain.endpoint(), strEndpoint);
    // The first text is JSON cut short. The second parses, but its values are not what the
    // settings need, for example the number 1 for discoverable. The users file is good by now, so
    // the message has to name onvif_device.json.
    for (const char* szText : {"{", "{\"scopes\":[],\"discoverable\":1,\"endpoint\":\"x\"}"}) {
        FILE* pFile = fopen((objRoot.dir() + "/onvif_device.json").c_str(), "w");
        fputs(szText, pFile);
        fclose(pFile);
        EXPECT_FALSE(onvif::prepareOnvif(objRoot.dir(), ONVIF_MAP_FILE, mapUsers, objAgain, objMap,
                                         strError));
        EXPECT_NE(strError.find("onvif_device.json"), std::string::npos) << strError;
    }
    // Read access for the group, 0640, is already too much; the message gives the mode to set.
    chmod(onvif::usersPath(objRoot.dir()).c_str(), 0640);
    EXPECT_FALSE(onvif::loadUsers(objRoot.dir(), mapUsers, strError));
    EXPECT_NE(strError.find("chmod 600"), std::string::npos) << strError;
    // The map held two users after the earlier successful start. A failed load must leave it
    // empty, so a caller cannot carry on with a list from before.
    EXPECT_TRUE(mapUsers.empty());
}

}  // namespace
