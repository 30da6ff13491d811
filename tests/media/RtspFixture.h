// A running RTSP server on a free loopback port, showing a flat grey picture,
// with one user.
#ifndef TESTS_MEDIA_RTSPFIXTURE_H
#define TESTS_MEDIA_RTSPFIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "RtspServer.h"

// A picture source that does not change: watch() makes a new Feed for each caller, sized by width
// times height, and takes no notice of its third argument.
class FlatPictures : public media::RtspPictures {
  public:
    std::unique_ptr<media::RtspPictureFeed> watch(int p_nWidth, int p_nHeight, int) override {
        return std::make_unique<Feed>(size_t(p_nWidth) * p_nHeight);
    }

  private:
    struct Feed : media::RtspPictureFeed {
        explicit Feed(size_t p_nLuma) : luma(p_nLuma) {}
        bool draw(std::vector<uint8_t>& p_vecI420) override {
            // I420 holds the luma plane and then two chroma planes of a quarter its size: 640x360
            // needs 230400 and 115200 bytes. Chroma 128 is colourless, so luma 100 shows as grey.
            p_vecI420.assign(luma + luma / 2, 128);
            std::fill(p_vecI420.begin(), p_vecI420.begin() + luma, uint8_t(100));
            return true;
        }
        size_t luma;
    };
};

// Each test starts with a server on default options; one that needs others resets m_pServer and
// calls startServer() again.
class RtspFixture : public ::testing::Test {
  public:
    static constexpr const char* kUser = "viewer";
    static constexpr const char* kPassword = "pass word";

  protected:
    void startServer(media::RtspOptions p_stOptions = {}) {
        media::pointGstRegistry();
        m_pServer = std::make_unique<media::RtspServer>(m_objPictures, media::defaultStreams(), [] {
            return std::map<std::string, std::string>{{kUser, kPassword}};
        });
        // Port 0 lets the system choose a free one, whatever the caller's options say; port() asks
        // the server which it got.
        p_stOptions.port = 0;
        std::string strError;
        ASSERT_TRUE(m_pServer->start(p_stOptions, strError)) << strError;
    }
    void SetUp() override { startServer(); }
    int port() const { return m_pServer->port(); }
    // p_strPath's address with the user and password in it, as ffmpeg takes them.
    std::string signedUrl(const std::string& p_strPath) const {
        return std::string("rtsp://") + kUser + ":pass%20word@127.0.0.1:" + std::to_string(port()) +
               "/" + p_strPath;
    }

    // Declared before the server that is built with it, so that it is destroyed after the server.
    FlatPictures m_objPictures;
    std::unique_ptr<media::RtspServer> m_pServer;
};

#endif
