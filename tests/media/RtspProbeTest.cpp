// The streams as ffprobe plays them: codec, size, rate, profile and GOP over UDP and TCP,
// and new settings in the next session.
#include "Probe.h"
#include "RtspClient.h"
#include "RtspFixture.h"

namespace {

using RtspProbeTest = RtspFixture;

void expectPlays(const Probed& p_stProbed, const media::RtspStream& p_stStream,
                 const std::string& p_strProfile, const std::string& p_strWhat) {
    EXPECT_EQ("h264", p_stProbed.codec) << p_strWhat << ": " << p_stProbed;
    EXPECT_EQ(p_strProfile, p_stProbed.profile) << p_strWhat << ": " << p_stProbed;
    EXPECT_EQ(p_stStream.width, p_stProbed.width) << p_strWhat << ": " << p_stProbed;
    EXPECT_EQ(p_stStream.height, p_stProbed.height) << p_strWhat << ": " << p_stProbed;
    // The rate kept under load is the benchmark's to measure.
    EXPECT_EQ(std::to_string(p_stStream.fps) + "/1", p_stProbed.rate)
        << p_strWhat << ": " << p_stProbed;
    EXPECT_EQ(p_stStream.gop, p_stProbed.gop) << p_strWhat << ": " << p_stProbed;
}

TEST_F(RtspProbeTest, EachStreamPlaysAsConfiguredOverUdpAndTcp) {
    const std::map<std::string, std::string> kProfiles = {{"main", "High"}, {"sub", "Main"}};
    for (const media::RtspStream& stStream : media::defaultStreams())
        for (const char* szTransport : {"udp", "tcp"}) {
            // Two key frames of the stream, and some to spare.
            expectPlays(probe(signedUrl(stStream.name), szTransport, 2 * stStream.gop + 2),
                        stStream, kProfiles.at(stStream.name),
                        stStream.name + " over " + szTransport);
        }
}

TEST_F(RtspProbeTest, TheNextSessionPlaysNewSettingsOfTheSubStream) {
    // Playing the old settings as they change, so its stream's pipeline is still there.
    RtspClient objPlaying(port(), kUser, kPassword);
    ASSERT_EQ(200, objPlaying.play("sub", "RTP/AVP/TCP;unicast;interleaved=0-1").status);
    ASSERT_TRUE(objPlaying.receives(1, std::chrono::seconds(10)));
    media::RtspStream stSub = media::defaultStreams()[1];
    stSub.width = 320;
    stSub.height = 180;
    stSub.gop = 10;
    stSub.profile = "baseline";
    std::string strError;
    ASSERT_TRUE(m_pServer->setStream(stSub, strError)) << strError;
    expectPlays(probe(signedUrl("sub"), "tcp", 2 * stSub.gop + 2), stSub, "Constrained Baseline",
                "sub after the change");

    stSub.gop = 0;
    EXPECT_FALSE(m_pServer->setStream(stSub, strError));
    EXPECT_NE(std::string::npos, strError.find("GOP length 0")) << strError;
    EXPECT_EQ(10, m_pServer->streams()[1].gop) << "a refused change keeps what was set";
}

}  // namespace
