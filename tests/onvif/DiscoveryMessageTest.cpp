// The discovery target's reading and matching, without a socket: what it
// answers, and the datagrams it drops.
#include <gtest/gtest.h>

#include "DiscoveryMessage.h"
#include "RandomUuid.h"
#include "ReplyLimiter.h"

namespace {

// Wraps a body in a SOAP envelope. The action is set apart from the body, so a case can make the
// two disagree, and an empty id leaves the MessageID element out. The id goes in as it stands, so
// a caller must escape it for XML itself.
std::string probe(const std::string& p_strBody, const std::string& p_strAction = "Probe",
                  const std::string& p_strId = "urn:uuid:1") {
    return "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><e:Header>" +
           (p_strId.empty() ? "" : "<w:MessageID>" + p_strId + "</w:MessageID>") +
           "<w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/" + p_strAction +
           "</w:Action></e:Header><e:Body>" + p_strBody + "</e:Body></e:Envelope>";
}

// The one device that every match is judged against. The cases below repeat its endpoint and
// scopes word for word, so a change here must be carried into them.
onvif::DiscoveryIdentity camera() {
    onvif::DiscoveryIdentity stIdentity;
    stIdentity.endpoint = "urn:uuid:11111111-2222-4333-8444-555555555555";
    stIdentity.scopes = {"onvif://www.onvif.org/type/video_encoder",
                         "onvif://www.onvif.org/name/gate"};
    stIdentity.xaddrs = {"http://192.0.2.9:80/onvif/device_service"};
    return stIdentity;
}

// A request that is not for this camera must still be read. Only matches() turns it down, so the
// printer and the other endpoint pass the read and then fail the match.
TEST(DiscoveryMessageTest, ProbesAndResolvesMatchByTypeScopeAndEndpoint) {
    // Types count by namespace, not by prefix, so x:Device matches. Without a MatchBy a scope
    // matches by whole path segments: /name covers /name/gate, while /name/ga does not. The
    // strcmp0 rule wants the whole scope, and an unknown rule matches nothing, even where the
    // default rule would.
    const struct {
        const char* name;
        std::string datagram;
        bool match;
    } kCases[] = {
        {"any device", probe("<d:Probe/>"), true},
        {"a video transmitter",
         probe("<d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe>"), true},
        {"a device by another prefix",
         probe("<d:Probe xmlns:x=\"http://www.onvif.org/ver10/device/wsdl\"><d:Types>x:Device"
               "</d:Types></d:Probe>"),
         true},
        {"a printer",
         probe("<d:Probe xmlns:p=\"urn:printer\"><d:Types>p:Printer</d:Types></d:Probe>"), false},
        {"the name scope's prefix",
         probe("<d:Probe><d:Scopes>onvif://www.onvif.org/name</d:Scopes></d:Probe>"), true},
        {"another name",
         probe("<d:Probe><d:Scopes>onvif://www.onvif.org/name/door</d:Scopes></d:Probe>"), false},
        {"half a segment",
         probe("<d:Probe><d:Scopes>onvif://www.onvif.org/name/ga</d:Scopes></d:Probe>"), false},
        {"authority in capitals",
         probe("<d:Probe><d:Scopes>ONVIF://WWW.ONVIF.ORG/name/gate</d:Scopes></d:Probe>"), true},
        {"strcmp0 on the whole scope",
         probe("<d:Probe><d:Scopes MatchBy=\"http://schemas.xmlsoap.org/ws/2005/04/discovery/"
               "strcmp0\">onvif://www.onvif.org/name/gate</d:Scopes></d:Probe>"),
         true},
        {"strcmp0 on a prefix",
         probe("<d:Probe><d:Scopes MatchBy=\"http://schemas.xmlsoap.org/ws/2005/04/discovery/"
               "strcmp0\">onvif://www.onvif.org/name</d:Scopes></d:Probe>"),
         false},
        {"a rule not known",
         probe("<d:Probe><d:Scopes "
               "MatchBy=\"urn:other\">onvif://www.onvif.org/name</d:Scopes></d:Probe>"),
         false},
        {"its endpoint",
         probe("<d:Resolve><w:EndpointReference><w:Address>urn:uuid:11111111-2222-4333-8444-"
               "555555555555</w:Address></w:EndpointReference></d:Resolve>",
               "Resolve"),
         true},
        {"another endpoint",
         probe("<d:Resolve><w:EndpointReference><w:Address>urn:uuid:0</w:Address>"
               "</w:EndpointReference></d:Resolve>",
               "Resolve"),
         false},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.name);
        // A new request for each case, so that types or scopes read from one datagram cannot carry
        // over into the next.
        onvif::DiscoveryRequest stRequest;
        // Stops at a datagram that could not be read, as a match on a half-filled request would
        // prove nothing.
        ASSERT_TRUE(onvif::readDiscoveryRequest(stCase.datagram, stRequest));
        EXPECT_EQ(onvif::matches(stRequest, camera()), stCase.match);
    }
}

TEST(DiscoveryMessageTest, WhatIsNotOneProbeOrResolveIsDropped) {
    // The cut at 200 characters falls inside the Envelope start tag, in its fourth namespace
    // declaration. The oversized scope alone is as long as the limit, so the envelope around it
    // takes the datagram past that limit whatever its value.
    const struct {
        const char* name;
        std::string datagram;
    } kCases[] = {
        {"not XML", "Probe"},
        {"cut short", probe("<d:Probe/>").substr(0, 200)},
        {"no MessageID", probe("<d:Probe/>", "Probe", "")},
        {"an action that is not the body's", probe("<d:Probe/>", "Resolve")},
        {"a Hello", probe("<d:Hello/>", "Hello")},
        {"an undeclared prefix", probe("<d:Probe><d:Types>q:Device</d:Types></d:Probe>")},
        {"two operations", probe("<d:Probe/><d:Probe/>")},
        {"a Resolve without an address", probe("<d:Resolve/>", "Resolve")},
        {"oversized", probe("<d:Probe><d:Scopes>" + std::string(onvif::kMaxDatagramBytes, 'a') +
                            "</d:Scopes></d:Probe>")},
        {"a document type", "<!DOCTYPE e:Envelope>" + probe("<d:Probe/>")},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.name);
        onvif::DiscoveryRequest stRequest;
        // The result alone marks a datagram as dropped. What may be left in the request is not
        // checked.
        EXPECT_FALSE(onvif::readDiscoveryRequest(stCase.datagram, stRequest));
    }
}

// The id arrives as a&lt;b and has to leave as a&lt;b. A bare < in RelatesTo would make the reply
// malformed XML.
TEST(DiscoveryMessageTest, AMatchRelatesToTheProbeAndNamesTheDevice) {
    onvif::DiscoveryRequest stRequest;
    ASSERT_TRUE(
        onvif::readDiscoveryRequest(probe("<d:Probe/>", "Probe", "urn:uuid:a&lt;b"), stRequest));
    // One sequence serves both messages: the match takes number 1 and the Hello after it number 2.
    // A sequence for each message would give 1 twice.
    onvif::AppSequence stSequence;
    const std::string strText = onvif::matchText(stRequest, camera(), stSequence);
    for (const char* szPart :
         {"<wsa:RelatesTo>urn:uuid:a&lt;b</wsa:RelatesTo>",
          "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>",
          "<d:XAddrs>http://192.0.2.9:80/onvif/device_service</d:XAddrs>",
          "<d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>", "MessageNumber=\"1\""})
        EXPECT_NE(strText.find(szPart), std::string::npos) << szPart << "\n" << strText;
    EXPECT_NE(onvif::helloText(camera(), stSequence).find("MessageNumber=\"2\""),
              std::string::npos);
}

// The endpoint and every message id: a client that sees two alike takes them for one.
TEST(DiscoveryMessageTest, UuidsAreRandomVersionFourAndEachNew) {
    const std::string strFirst = onvif::randomUuid(), strSecond = onvif::randomUuid();
    for (const std::string& strUuid : {strFirst, strSecond}) {
        SCOPED_TRACE(strUuid);
        // The checks below index up to 23, so a wrong length ends the test first.
        ASSERT_EQ(strUuid.size(), 36u);
        for (size_t i = 0; i < strUuid.size(); ++i) {
            // The places that split 36 characters into groups of 8, 4, 4, 4 and 12.
            const bool bDash = i == 8 || i == 13 || i == 18 || i == 23;
            // Compared both ways: a dash at each of these four places and at no other.
            EXPECT_EQ(bDash, strUuid[i] == '-') << i;
            if (!bDash) {
                EXPECT_NE(std::string("0123456789abcdef").find(strUuid[i]), std::string::npos) << i;
            }
        }
        // Place 14 opens the third group and holds the version digit.
        EXPECT_EQ(strUuid[14], '4');
        // Place 19 opens the fourth group. Its top two bits are the variant, binary 10, which
        // leaves only 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(strUuid[19]), std::string::npos);
    }
    EXPECT_NE(strFirst, strSecond);
}

TEST(ReplyLimiterTest, OneSenderGetsItsBurstThenOneASecondAndOthersStillGetAnswers) {
    onvif::ReplyLimiter objLimiter;
    int nAnswered = 0;
    // All 20 asks carry the same time, so nothing refills between them and the sum is the burst
    // itself.
    for (int i = 0; i < 20; ++i) nAnswered += objLimiter.allow("192.0.2.1", 1000);
    EXPECT_EQ(nAnswered, (int)onvif::ReplyLimiter::kSenderBurst);
    EXPECT_TRUE(objLimiter.allow("192.0.2.2", 1000));
    // Half a second after the burst is too soon for another answer. The refused ask must not
    // restart the wait either, or the one at 2000 would fail as well.
    EXPECT_FALSE(objLimiter.allow("192.0.2.1", 1500));
    EXPECT_TRUE(objLimiter.allow("192.0.2.1", 2000));
    // Many senders at once: no more than the whole bucket in a second.
    int nAll = 0;
    // Each address asks for the first time, so no sender's own burst is used up and only the
    // bucket shared by all can refuse.
    for (int i = 0; i < 100; ++i) nAll += objLimiter.allow("198.51.100." + std::to_string(i), 3000);
    // An upper bound, not an exact count, as the answers given earlier in the test may have left
    // the shared bucket less than full.
    EXPECT_LE(nAll, (int)onvif::ReplyLimiter::kBurst);
}

}  // namespace
