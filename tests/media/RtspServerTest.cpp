// The RTSP server as a bare client sees it: sign-in, transports, the session bound, and
// viewers that share a stream, leave, stall or join late.
#include <thread>

#include "Probe.h"
#include "RtspClient.h"
#include "RtspFixture.h"

namespace {

using namespace std::chrono_literals;

// The client opens no UDP socket, so these ports only fill in the header: tests using this can
// check replies but not count packets.
const char kUdp[] = "RTP/AVP;unicast;client_port=50000-50001";
// Channel 0 for RTP and 1 for RTCP is what the client's skipPackets() expects; other numbers would
// leave its packets uncounted.
const char kTcp[] = "RTP/AVP/TCP;unicast;interleaved=0-1";

using RtspServerTest = RtspFixture;

// A refused case is challenged, signs once and gets a second 401, which is the status compared
// here.
TEST_F(RtspServerTest, DescribeNeedsADigestAnswerMadeForTheRequestsOwnUri) {
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        std::string digestUri;  // empty: the request's own
        int status;
    };
    // The same address as url("sub") would give, written out because no client exists yet.
    const std::string strOther = "rtsp://127.0.0.1:" + std::to_string(port()) + "/sub";
    const Case kCases[] = {
        {"the right answer", kUser, kPassword, "", 200},
        {"a wrong password", kUser, "wrong", "", 401},
        {"an unknown user", "nobody", kPassword, "", 401},
        {"an answer made for the other stream", kUser, kPassword, strOther, 401},
        {"an answer made for the path alone", kUser, kPassword, "/main", 401},
    };
    for (const Case& stCase : kCases) {
        // A new client for each case, as one keeps its nonce and would sign the next request
        // without being challenged.
        RtspClient objClient(port(), stCase.user, stCase.password);
        const RtspReply stReply = objClient.request(
            "DESCRIBE", objClient.url("main"), {{"Accept", "application/sdp"}}, stCase.digestUri);
        EXPECT_EQ(stCase.status, stReply.status) << stCase.what << "\n" << stReply;
        if (stReply.status == 401) {
            // A refusal has to carry a Digest challenge again; at() throws, and so fails the test,
            // when the header is missing.
            EXPECT_EQ(0u, stReply.headers.at("www-authenticate").find("Digest ")) << stReply;
        }
    }
}

TEST_F(RtspServerTest, SdpSaysHowEachStreamIsPacketisedAndItsRate) {
    // The names of the two default streams with the frame rates their descriptions must state.
    for (const auto& stStream : {std::make_pair("main", "25"), std::make_pair("sub", "10")}) {
        RtspClient objClient(port(), kUser, kPassword);
        const RtspReply stReply = objClient.request("DESCRIBE", objClient.url(stStream.first),
                                                    {{"Accept", "application/sdp"}});
        ASSERT_EQ(200, stReply.status) << stReply;
        for (const std::string& strLine : std::vector<std::string>{
                 "a=rtpmap:96 H264/90000", "packetization-mode=1",
                 "sprop-parameter-sets=", std::string("a=framerate:") + stStream.second})
            EXPECT_NE(std::string::npos, stReply.body.find(strLine))
                << stStream.first << ": " << strLine << "\n"
                << stReply.body;
    }
}

TEST_F(RtspServerTest, UdpAndTcpPlayAndMulticastIsRefusedWith461) {
    const struct {
        const char* transport;
        int status;
    } kCases[] = {{kUdp, 200}, {kTcp, 200}, {"RTP/AVP;multicast", 461}};
    for (const auto& stCase : kCases) {
        RtspClient objClient(port(), kUser, kPassword);
        // play() returns the first reply that is not 200, so a refused transport shows its own
        // status here.
        const RtspReply stReply = objClient.play("main", stCase.transport);
        EXPECT_EQ(stCase.status, stReply.status) << stCase.transport << "\n" << stReply;
    }
    RtspClient objTcp(port(), kUser, kPassword);
    ASSERT_EQ(200, objTcp.play("sub", kTcp).status);
    EXPECT_TRUE(objTcp.receives(6, 10s)) << "10 pictures a second, none read";
}

TEST_F(RtspServerTest, SessionsBeyondTheBoundAreRefusedUntilATeardown) {
    // Ends the first server before the next is built; the assignment in startServer() alone would
    // destroy the old one only after making the new.
    m_pServer.reset();
    media::RtspOptions stOptions;
    stOptions.maxSessions = 2;
    startServer(stOptions);
    RtspClient objFirst(port(), kUser, kPassword), objSecond(port(), kUser, kPassword),
        objThird(port(), kUser, kPassword);
    const RtspReply stFirst = objFirst.play("sub", kTcp);
    ASSERT_EQ(200, stFirst.status) << stFirst;
    ASSERT_EQ(200, objSecond.play("main", kTcp).status);
    // The two sessions held are on different streams, so the bound of 2 counts over the whole
    // server and not for each stream.
    EXPECT_EQ(503, objThird.play("sub", kTcp).status);

    // objFirst stays connected afterwards, so it is the TEARDOWN that frees the place and not a
    // closed connection.
    EXPECT_EQ(
        200,
        objFirst.request("TEARDOWN", objFirst.url("sub"), {{"Session", stFirst.session()}}).status);
    RtspClient objNext(port(), kUser, kPassword);
    const RtspReply stNext = objNext.play("sub", kTcp);
    EXPECT_EQ(200, stNext.status) << stNext;
    EXPECT_TRUE(objNext.receives(6, 10s));
}

TEST_F(RtspServerTest, AViewerLeavingOrStallingStopsNoOther) {
    m_pServer.reset();
    media::RtspOptions stOptions;
    // Short enough for a stalled viewer to be dropped while the test runs.
    stOptions.timeoutSeconds = 2;
    startServer(stOptions);
    RtspClient objStays(port(), kUser, kPassword);
    ASSERT_EQ(200, objStays.play("main", kTcp).status);
    {
        // The inner block closes this connection at its end without a TEARDOWN, as a player that
        // was killed would.
        RtspClient objLeaves(port(), kUser, kPassword);
        ASSERT_EQ(200, objLeaves.play("main", kTcp).status);
        EXPECT_TRUE(objLeaves.receives(1, 10s));
    }
    // A small window fills at once; then it reads nothing for well past the timeout.
    RtspClient objStalls(port(), kUser, kPassword, 4096);
    ASSERT_EQ(200, objStalls.play("main", kTcp).status);
    const auto tStalled = std::chrono::steady_clock::now();
    // Six seconds are three times the timeout. objStays is read throughout, which both checks it
    // and keeps it from stalling as well.
    while (std::chrono::steady_clock::now() - tStalled < 6s)
        EXPECT_TRUE(objStays.receives(11, 10s)) << "the others keep playing";
    // Reading starts again only now: closedWithin() drains what was still queued and then has to
    // meet the end of the connection.
    EXPECT_TRUE(objStalls.closedWithin(10s)) << "a viewer that stopped reading is dropped";
    EXPECT_TRUE(objStays.receives(11, 10s));
}

TEST_F(RtspServerTest, ViewersOfOneStreamEachPlayItAndTheLastLeavingEndsNoNextOne) {
    {
        // Held by pointer because an RtspClient can be neither copied nor moved, which a vector of
        // them would need.
        std::vector<std::unique_ptr<RtspClient>> vecViewers;
        for (int i = 0; i < 4; ++i) {
            vecViewers.push_back(std::make_unique<RtspClient>(port(), kUser, kPassword));
            ASSERT_EQ(200, vecViewers.back()->play("sub", kTcp).status) << "viewer " << i;
        }
        // All four are connected before the first is read, so they share the stream; the packets
        // of those read later wait in their sockets.
        for (size_t i = 0; i < vecViewers.size(); ++i)
            EXPECT_TRUE(vecViewers[i]->receives(11, 10s)) << "viewer " << i;
    }
    // The stream's last viewer gone without a TEARDOWN, then with one: whoever comes next
    // is fed, however soon.
    RtspClient objAfterClose(port(), kUser, kPassword);
    // All four connections closed at the end of the block just above, so this viewer comes while
    // the server may still be ending them.
    const RtspReply stSetup = objAfterClose.play("sub", kTcp);
    ASSERT_EQ(200, stSetup.status) << stSetup;
    EXPECT_TRUE(objAfterClose.receives(6, 10s)) << "after the last viewer closed";
    ASSERT_EQ(200,
              objAfterClose
                  .request("TEARDOWN", objAfterClose.url("sub"), {{"Session", stSetup.session()}})
                  .status);
    // objAfterClose is still connected but has no session left, so this one again follows the last
    // viewer.
    RtspClient objAfterTeardown(port(), kUser, kPassword);
    ASSERT_EQ(200, objAfterTeardown.play("sub", kTcp).status);
    EXPECT_TRUE(objAfterTeardown.receives(6, 10s)) << "after the last viewer tore down";
}

TEST_F(RtspServerTest, AViewerJoiningAStreamPlayingHasAKeyPictureAtOnce) {
    // A minute between key pictures: a viewer left to wait for the next would see nothing.
    media::RtspStream stSub = m_pServer->streams()[1];
    stSub.fps = 5;
    // 300 pictures at 5 a second put 60 seconds between key pictures, far beyond the 10 seconds
    // allowed below.
    stSub.gop = 300;
    std::string strError;
    ASSERT_TRUE(m_pServer->setStream(stSub, strError)) << strError;
    RtspClient objFirst(port(), kUser, kPassword);
    ASSERT_EQ(200, objFirst.play("sub", kTcp).status);
    // Makes sure that the stream is already running when the second viewer joins.
    ASSERT_TRUE(objFirst.receives(10, 10s));

    RtspClient objLate(port(), kUser, kPassword);
    const auto tJoin = std::chrono::steady_clock::now();
    ASSERT_EQ(200, objLate.play("sub", kTcp).status);
    // Reads in steps of 100 ms, since receives() comes back on any packet and the key picture may
    // take several. The epoch value means none was read whole yet.
    while (objLate.firstKeyPicture() == std::chrono::steady_clock::time_point() &&
           std::chrono::steady_clock::now() - tJoin < 10s)
        objLate.receives(1, 100ms);
    EXPECT_NE(std::chrono::steady_clock::time_point(), objLate.firstKeyPicture());
    // A third viewer joins here, with a real decoder: meanLevel() gives -1 when it gets no
    // picture, which fails the check.
    EXPECT_LE(0, meanLevel(signedUrl("sub"))) << "ffmpeg joining late decodes a picture";
    EXPECT_TRUE(objFirst.receives(5, 10s)) << "the first viewer plays on";
}

TEST_F(RtspServerTest, PlayersKeepANewBitrateAndAreEndedForAnyOtherChange) {
    RtspClient objPlays(port(), kUser, kPassword), objOther(port(), kUser, kPassword);
    ASSERT_EQ(200, objPlays.play("sub", kTcp).status);
    ASSERT_EQ(200, objOther.play("main", kTcp).status);
    // A copy of the settings in force, so that each setStream() below differs from the last in one
    // field only.
    media::RtspStream stSub = m_pServer->streams()[1];
    stSub.bitrateKbps = 256;
    std::string strError;
    ASSERT_TRUE(m_pServer->setStream(stSub, strError)) << strError;
    EXPECT_TRUE(objPlays.receives(6, 10s)) << "a new bitrate is taken while playing";

    // The GOP length, unlike the bitrate, is not taken over by a running session: the server
    // closes the connection of the stream's player.
    stSub.gop = 5;
    ASSERT_TRUE(m_pServer->setStream(stSub, strError)) << strError;
    EXPECT_TRUE(objPlays.closedWithin(10s)) << "its player connects again to the new GOP";
    // objOther plays the stream that was not changed, so neither change may end its session.
    EXPECT_TRUE(objOther.receives(11, 10s)) << "the main stream plays on";
}

}  // namespace
