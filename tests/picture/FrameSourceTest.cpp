// The frame source: it renders only while someone watches, hands every
// viewer the same newest frame, encodes each frame once, lets a slow viewer
// skip, and settles a snapshot of a size nobody watches in the caller.
#include <gtest/gtest.h>

#include <thread>

#include "NoonSourceTest.h"
#include "host_sim.h"

namespace {

using namespace std::chrono_literals;
using sensorctl::media::FramePtr;
using sensorctl::media::FrameSource;

// Small frames: the behaviour does not depend on the size.
constexpr int kW = 64, kH = 36;

// Every test starts with a source of its own, so rendered() and the frame sequence count from
// nothing and the exact numbers below hold.
class FrameSourceTest : public NoonSourceTest {};

TEST_F(FrameSourceTest, RendersOnlyWhileWatched) {
    // Leaves time for a renderer that started too early to draw something.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(source->rendered(), 0u) << "nobody has watched yet";
    {
        // The viewer lives only inside this block; its destruction is what ends the watching.
        auto pViewer = source->watch({kW, kH, 25});
        ASSERT_TRUE(pViewer->next(0, 5s));
    }
    // A frame under way when the viewer left may still finish.
    std::this_thread::sleep_for(100ms);
    const uint64_t nAfter = source->rendered();
    // At 25 fps this is time for about seven frames, so a renderer still running would show in the
    // count.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(source->rendered(), nAfter) << "nobody watches any more";
}

TEST_F(FrameSourceTest, ViewersShareEachFrameAndItsOneJpeg) {
    auto pA = source->watch({kW, kH, 25});
    auto pB = source->watch({kW, kH, 5});
    const FramePtr pFirst = pA->next(0, 5s);
    ASSERT_TRUE(pFirst);
    // next() waits for a frame newer than the number given, so one less than the first viewer's
    // frame lets that same frame qualify.
    const FramePtr pSame = pB->next(pFirst->sequence() - 1, 5s);
    ASSERT_TRUE(pSame);
    // The source may have drawn another frame between the two calls; the pointers can be compared
    // only when both viewers hold the same number.
    if (pSame->sequence() == pFirst->sequence()) {
        EXPECT_EQ(pSame.get(), pFirst.get()) << "one frame, not a copy per viewer";
        EXPECT_EQ(&pSame->jpeg(), &pFirst->jpeg());
    }
    const std::string& strJpeg = pFirst->jpeg();
    ASSERT_GT(strJpeg.size(), 4u);
    // A JPEG begins with FF D8. The cast matters because a plain char may be signed, and 0xFF
    // would then compare as -1.
    EXPECT_EQ((uint8_t)strJpeg[0], 0xFF);
    EXPECT_EQ((uint8_t)strJpeg[1], 0xD8);
    EXPECT_EQ(pFirst->width(), kW);
    // The scene carries one zone entry per pixel, 64 * 36 = 2304 here.
    EXPECT_EQ(pFirst->scene().zones.size(), (size_t)kW * kH);
}

TEST_F(FrameSourceTest, ASlowViewerGetsTheNewestFrameAndSkipsTheRest) {
    auto pFast = source->watch({kW, kH, 25});
    auto pSlow = source->watch({kW, kH, 1});
    const FramePtr pFirst = pSlow->next(0, 5s);
    ASSERT_TRUE(pFirst);
    // The fast viewer keeps the stream at its rate meanwhile.
    uint64_t nSeen = pFirst->sequence();
    // Each round asks for a frame newer than the last, so after five rounds nSeen is at least five
    // past the slow viewer's frame.
    for (int i = 0; i < 5; ++i) {
        const FramePtr p = pFast->next(nSeen, 5s);
        ASSERT_TRUE(p);
        nSeen = p->sequence();
    }
    std::this_thread::sleep_for(200ms);
    const FramePtr pLater = pSlow->next(pFirst->sequence(), 5s);
    ASSERT_TRUE(pLater);
    EXPECT_GE(pLater->sequence(), pFirst->sequence() + 5) << "what it missed is skipped";
    EXPECT_GE(pLater->sequence(), nSeen) << "no older frame waits in a queue";
}

TEST_F(FrameSourceTest, AnUnwatchedSnapshotSettlesInTheCaller) {
    // One second of settling is 25 frames, all drawn before snapshot() returns.
    const FramePtr pShot = source->snapshot(kW, kH, 1.0);
    ASSERT_TRUE(pShot);
    EXPECT_EQ(pShot->sequence(), 25u) << "a second at 25 fps";
    EXPECT_EQ(source->rendered(), 25u);
    // No settling time still draws one frame, which takes the count from 25 to 26.
    const FramePtr pNext = source->snapshot(kW, kH, 0);
    ASSERT_TRUE(pNext);
    EXPECT_GT(pNext->elapsed(), pShot->elapsed()) << "the clock never goes back";
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(source->rendered(), 26u) << "and nothing renders after it";
}

TEST_F(FrameSourceTest, AViewerWaitingWhenTheSourceEndsGetsNoFrame) {
    auto pViewer = source->watch({kW, kH, 1});
    const FramePtr pFirst = pViewer->next(0, 5s);
    ASSERT_TRUE(pFirst);
    // The end has to come from another thread, as next() blocks this one; the 50 ms let the wait
    // begin first.
    std::thread objEnd([this] {
        std::this_thread::sleep_for(50ms);
        source.reset();
    });
    const auto tStart = std::chrono::steady_clock::now();
    // At 1 fps a frame 100 numbers ahead is far beyond the 10 s limit, so only the end of the
    // source can cut this wait short.
    EXPECT_FALSE(pViewer->next(pFirst->sequence() + 100, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, 5s) << "the wait ends with the source";
    // After the join the source is fully destroyed, and the viewer must still be usable without
    // it.
    objEnd.join();
    EXPECT_TRUE(pViewer->ended()) << "so a stream knows to stop asking";
}

TEST(FrameFormatTest, OnlySizesAndRatesTheSourceCanRender) {
    const struct {
        sensorctl::media::StreamFormat format;
        bool valid;
    } kCases[] = {{{1280, 720, 25}, true},  {{640, 360, 10}, true},   {{16, 16, 1}, true},
                  {{3840, 2160, 60}, true}, {{1281, 720, 25}, false}, {{1280, 721, 25}, false},
                  {{14, 720, 25}, false},   {{3842, 720, 25}, false}, {{1280, 720, 0}, false},
                  {{1280, 720, 61}, false}, {{0, 0, 25}, false}};
    // The accepted rows hold the smallest and largest format tried; the refused ones have an odd
    // size or step past a limit, such as 61 fps against 60.
    for (const auto& c : kCases) {
        std::string strWhy;
        EXPECT_EQ(sensorctl::media::validFormat(c.format, strWhy), c.valid)
            << c.format.width << "x" << c.format.height << "@" << c.format.fps;
        // A reason is given exactly when the format is refused.
        EXPECT_EQ(strWhy.empty(), c.valid) << strWhy;
    }
}

}  // namespace
