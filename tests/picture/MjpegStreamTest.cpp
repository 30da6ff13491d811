// The multipart picture stream on the web server's loop: frames reach every
// viewer as they are drawn, without a thread per viewer, and a viewer that
// stops reading skips to the newest frame instead of queueing the ones it missed.
#include <gtest/gtest.h>

#include <thread>

#include "MediaRoutes.h"
#include "NoonSourceTest.h"
#include "RawClient.h"
#include "ThreadCount.h"

namespace {

using namespace std::chrono_literals;

const char kPart[] = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: ";

size_t partsIn(const std::string& p_strText) {
    size_t n = 0;
    for (size_t at = p_strText.find(kPart); at != std::string::npos;
         at = p_strText.find(kPart, at + 1))
        ++n;
    return n;
}

// Reads until n parts have come, or false when p_tWait passes first.
bool readParts(RawClient& p_objClient, size_t p_nParts, std::chrono::milliseconds p_tWait) {
    const auto tEnd = std::chrono::steady_clock::now() + p_tWait;
    while (partsIn(p_objClient.text()) < p_nParts) {
        if (std::chrono::steady_clock::now() >= tEnd) return false;
        p_objClient.readUntil("\r\n\x01 never sent", 100ms);  // reads what comes
    }
    return true;
}

std::string streamRequest(const std::string& p_strQuery) {
    return "GET /api/stream.mjpeg" + p_strQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

class MjpegStreamTest : public NoonSourceTest {
  protected:
    void SetUp() override {
        NoonSourceTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ServerLimits stLimits;
        stLimits.workers = 2;  // so that a thread per viewer would show
        server = std::make_unique<WebServer>(std::vector<ApiRoute>{}, stLimits);
        server->addRawRoute(mjpegRoute(*source));
        wake = std::make_unique<FrameWake>(*source, *server);
        std::string strError;
        ASSERT_TRUE(server->bind("127.0.0.1", 0, strError)) << strError;
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(2ms);
    }
    void TearDown() override {
        if (!server) return;
        wake.reset();
        server->stop();
        if (thread.joinable()) thread.join();
    }

    std::unique_ptr<WebServer> server;
    std::unique_ptr<FrameWake> wake;
    std::thread thread;
};

TEST_F(MjpegStreamTest, EveryViewerGetsWholeJpegsAsTheyAreDrawnWithoutAThreadOfItsOwn) {
    constexpr int kViewers = 8;
    std::vector<std::unique_ptr<RawClient>> vecViewers;
    const size_t nThreadsBefore = threadCount();
    for (int i = 0; i < kViewers; ++i) {
        vecViewers.push_back(std::make_unique<RawClient>(server->port()));
        ASSERT_TRUE(vecViewers.back()->send(streamRequest("?width=64&height=36&fps=25")));
    }
    // Well within the server's beat: the frames, not the beat, move the stream.
    for (auto& pViewer : vecViewers)
        ASSERT_TRUE(readParts(*pViewer, 4, 5s)) << pViewer->text().substr(0, 300);
    // The size's rendering thread and at most two workers, never one per viewer.
    EXPECT_LE(threadCount(), nThreadsBefore + 3);

    const std::string& strText = vecViewers.front()->text();
    EXPECT_NE(std::string::npos, strText.find("multipart/x-mixed-replace; boundary=frame"));
    const size_t nAt = strText.find(kPart) + sizeof(kPart) - 1;
    const size_t nLength = std::stoul(strText.substr(nAt));
    const size_t nBody = strText.find("\r\n\r\n", nAt) + 4;
    ASSERT_LE(nBody + nLength + 2, strText.size());
    EXPECT_EQ("\xFF\xD8", strText.substr(nBody, 2));
    EXPECT_EQ("\xFF\xD9\r\n", strText.substr(nBody + nLength - 2, 4));
}

TEST_F(MjpegStreamTest, AViewerThatStopsReadingSkipsToTheNewestFrame) {
    RawClient objViewer(server->port());
    objViewer.receiveBuffer(4096);
    ASSERT_TRUE(objViewer.send(streamRequest("?width=640&height=360&fps=25")));
    ASSERT_TRUE(readParts(objViewer, 1, 5s)) << objViewer.text();
    std::this_thread::sleep_for(2s);
    // Counted as soon as the next part is whole, however slow the machine.
    EXPECT_TRUE(readParts(objViewer, 2, 10s)) << "it is served again once it reads";
    const size_t nParts = partsIn(objViewer.text());
    const uint64_t nRendered = source->rendered();
    ASSERT_GE(nRendered, 20u) << "the source drew too few frames to tell";
    // What it missed while not reading is gone, not waiting in a queue.
    EXPECT_LT(nParts * 2, nRendered) << nParts << " parts of " << nRendered << " frames";
}

TEST_F(MjpegStreamTest, AFormatItCannotDrawIsA400WithTheReason) {
    const std::pair<const char*, const char*> kCases[] = {
        {"?width=abc", "width is not a whole number"},
        {"?width=15&height=36", "even"},
        {"?fps=0", "1 to 60"},
    };
    for (const auto& [szQuery, szWhy] : kCases) {
        RawClient objClient(server->port());
        ASSERT_TRUE(objClient.send(streamRequest(szQuery)));
        ASSERT_TRUE(objClient.readUntil("}", 5s)) << szQuery << ": " << objClient.text();
        EXPECT_EQ(0u, objClient.text().find("HTTP/1.1 400")) << szQuery << ": " << objClient.text();
        EXPECT_NE(std::string::npos, objClient.text().find(szWhy))
            << szQuery << ": " << objClient.text();
    }
    EXPECT_EQ(0u, source->rendered()) << "a refused stream starts no rendering";
}

}  // namespace
