// `sensorctl serve --rtsp-port` end to end: its users sign in, a setting made by another
// client shows in the stream's pictures, and stream settings that do not read leave the defaults.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "AppRun.h"
#include "Probe.h"

namespace {

using namespace std::chrono_literals;

// Each test gets a temporary directory of its own holding a fresh root with the user admin.
// serve() and stop() bracket the server process, and stop() also hands back what the program
// wrote.
class RtspServeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so this has to be an array and not a
        // pointer to a literal.
        char szRoot[] = "/tmp/rtsp_serve_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(szRoot));
        m_strBase = szRoot;
        m_strRoot = m_strBase + "/cam";
        ASSERT_EQ(0, runApp({"--root", m_strRoot, "--fresh", "status"}).status);
        ASSERT_EQ(0, runApp({"--root", m_strRoot, "user", "admin"}, "secret1\n").status);
    }
    void TearDown() override { std::filesystem::remove_all(m_strBase); }

    // serve on free ports: the streams' "host:port/" once it listens.
    std::string serve() {
        m_stServe = startApp({"--root", m_strRoot, "serve", "--port", "0", "--rtsp-port", "0"});
        std::string strRest;
        // The first line is read and dropped; the RTSP address is on the second.
        firstLine(m_stServe, strRest);
        const std::string strBase = firstLine(m_stServe, strRest);
        EXPECT_EQ(0u, strBase.find("rtsp://127.0.0.1:")) << strBase;
        return strBase.substr(std::min(strBase.size(), size_t(7)));
    }
    // Stops serve, which ends well.
    AppResult stop() {
        kill(m_stServe.pid, SIGTERM);
        const AppResult stResult = finishApp(m_stServe);
        EXPECT_EQ(0, stResult.status) << stResult;
        return stResult;
    }

    std::string m_strBase;
    std::string m_strRoot;
    AppProcess m_stServe;
};

TEST_F(RtspServeTest, OnlyTheRootsUsersPlayAndABrightnessSetShowsInThePictures) {
    // Set before serve starts, so the first level measured is that of a dark picture with room to
    // rise.
    ASSERT_EQ(0, runApp({"--root", m_strRoot, "set", "brightness=20"}).status);
    const std::string strHost = serve();
    const std::string strSigned = "rtsp://admin:secret1@" + strHost + "main";

    EXPECT_FALSE(probe("rtsp://admin:wrong@" + strHost + "main", "tcp", 1).error.empty());
    const double dBefore = meanLevel(strSigned);
    // A level of -1 means that nothing was decoded, and would make the rise asked for below
    // meaningless.
    ASSERT_GE(dBefore, 0);

    ASSERT_EQ(0, runApp({"--root", m_strRoot, "set", "brightness=90"}).status);
    double dAfter = -1;
    // The setting comes from another process and need not show at once, so the level is measured
    // again, on a new connection each time, until it has risen by 20 or 30 seconds are over. A
    // failed measurement gives -1 and is simply tried again.
    for (const auto tUntil = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < tUntil && dAfter < dBefore + 20;)
        dAfter = meanLevel(strSigned);
    EXPECT_GT(dAfter, dBefore + 20) << "the mean level before: " << dBefore;
    stop();
}

TEST_F(RtspServeTest, StreamSettingsThatDoNotReadAreSaidAtStartAndTheDefaultsPlay) {
    // JSON cut off in the middle, written before serve() because the settings are read at start.
    std::ofstream(m_strRoot + "/onvif_streams.json") << "{\"streams\": [";
    const Probed stSub = probe("rtsp://admin:secret1@" + serve() + "sub", "tcp", 1);
    EXPECT_EQ(640, stSub.width) << stSub;
    EXPECT_EQ(360, stSub.height) << stSub;
    // The message is looked for in the finished program's error output, so the server is stopped
    // first.
    const AppResult stResult = stop();
    EXPECT_NE(std::string::npos,
              stResult.err.find("onvif_streams.json is not the stream settings this program "
                                "writes; the streams start with their defaults"))
        << stResult;
}

}  // namespace
