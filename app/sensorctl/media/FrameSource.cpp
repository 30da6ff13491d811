/*
 * Draws a scene into numbered frames for its viewers, with one Stream per frame size. The first
 * viewer starts the stream's thread, which renders while anyone watches; viewers wait for a frame
 * newer than the last they saw. The streams share one scene, clock and renderMutex, so one frame
 * is drawn at a time. Each stream's own mutex guards its viewers and newest frame, and where both
 * locks are held, renderMutex is taken first.
 */
#include "FrameSource.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <set>
#include <thread>

#include "JpegEncoder.h"

namespace sensorctl::media {

namespace {

using Clock = std::chrono::steady_clock;

// Settling renders at the rate of a main stream.
constexpr int kSettleFps = 25;

}  // namespace

Frame::Frame(isp_picture::Image&& p_stImage, Scene&& p_stScene, uint64_t p_nSequence,
             double p_dElapsed)
    : m_stImage(std::move(p_stImage)),
      m_stScene(std::move(p_stScene)),
      m_nSequence(p_nSequence),
      m_dElapsed(p_dElapsed) {}

const std::string& Frame::jpeg() const {
    // Encoded at the first request and kept; threads asking at the same time wait for that one
    // encoding.
    std::call_once(m_once, [this] { m_strJpeg = encodeJpeg(m_stImage); });
    return m_strJpeg;
}

bool validFormat(const StreamFormat& p_stFormat, std::string& p_strWhy) {
    if (p_stFormat.width < 16 || p_stFormat.width > 3840 || p_stFormat.height < 16 ||
        p_stFormat.height > 2160 || p_stFormat.width % 2 || p_stFormat.height % 2) {
        p_strWhy = "the size is " + std::to_string(p_stFormat.width) + "x" +
                   std::to_string(p_stFormat.height) +
                   "; frames are even sizes from 16x16 to 3840x2160";
        return false;
    }
    // run() divides by the rate and watch() takes its format as given, so a rate of 0 has to be
    // refused here.
    if (p_stFormat.fps < 1 || p_stFormat.fps > 60) {
        p_strWhy = "the rate is " + std::to_string(p_stFormat.fps) + " fps; it runs from 1 to 60";
        return false;
    }
    return true;
}

// What every size shares: the scene, the camera's clock and day/night, and
// one frame drawn at a time, since the ISP's values are read per frame.
struct FrameSource::Shared {
    std::shared_ptr<const isp_picture::Scene> scene;
    std::function<double()> timeOfDay;
    isp_picture::DayNight dayNight;
    std::mutex renderMutex;
    Clock::time_point start = Clock::now();
    double settled = 0;  // seconds that settling rendered ahead of the real clock
    std::atomic<uint64_t> rendered{0};
    std::function<void()> onFrame;  // under renderMutex, as every frame is drawn

    // Under renderMutex.
    double elapsed() const {
        return settled + std::chrono::duration<double>(Clock::now() - start).count();
    }
};

class FrameSource::Stream {
  public:
    // The renderer is built from m_pShared, not from the parameter, which has been moved from by
    // then; m_pShared must therefore stay declared before m_objRenderer.
    Stream(std::shared_ptr<Shared> p_pShared, int p_nWidth, int p_nHeight)
        : m_pShared(std::move(p_pShared)), m_objRenderer(m_pShared->scene, p_nWidth, p_nHeight) {}

    ~Stream() { stop(); }

    // The flag is set under the lock so that a waiter cannot miss it between its check and its
    // sleep. The thread is joined without the lock, because it needs m_mutex to finish. A second
    // call, as from the destructor, finds nothing to join.
    void stop() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bStopping = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void join(const StreamFormat& p_stFormat) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_setFps.insert(p_stFormat.fps);
        m_nJpegViewers += p_stFormat.jpeg;
        // Started by the first viewer and kept until stop(); a stream already stopping gets no new
        // thread.
        if (!m_thread.joinable() && !m_bStopping) m_thread = std::thread([this] { run(); });
        m_cv.notify_all();
    }

    void leave(const StreamFormat& p_stFormat) {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Erases one entry through its iterator; erasing by value would also drop other viewers
        // with the same rate.
        m_setFps.erase(m_setFps.find(p_stFormat.fps));
        m_nJpegViewers -= p_stFormat.jpeg;
    }

    FramePtr next(uint64_t p_nAfter, std::chrono::milliseconds p_timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, p_timeout, [&] {
            return m_bStopping || (m_pNewest && m_pNewest->sequence() > p_nAfter);
        });
        // Gives the newest frame, not the one following p_nAfter, so a slow viewer skips frames.
        // Numbers start at 1, so 0 accepts any frame. Null after a timeout, or when stopping with
        // nothing newer.
        return m_pNewest && m_pNewest->sequence() > p_nAfter ? m_pNewest : nullptr;
    }

    bool stopped() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_bStopping;
    }

    FramePtr snapshot(double p_dSettle) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_setFps.empty()) {
            // Watched: the next frame, so that what was set before the call shows.
            const uint64_t nAfter = m_pNewest ? m_pNewest->sequence() : 0;
            // next() takes the same mutex.
            lock.unlock();
            return next(nAfter, std::chrono::seconds(2));
        }
        lock.unlock();
        std::lock_guard<std::mutex> render(m_pShared->renderMutex);
        const double dFrom = m_pShared->elapsed();
        // At least one frame is drawn, even for a settle time of 0. From 10 s, settling for 2 s
        // draws 50 frames timed 10.04 to 12.00.
        const int nFrames = std::max(1, (int)(p_dSettle * kSettleFps));
        FramePtr pFrame;
        for (int i = 1; i <= nFrames; ++i) pFrame = renderOne(dFrom + (double)i / kSettleFps);
        // Moves the shared clock past the frames just drawn, so that time does not run backwards
        // for the next frame of any size.
        m_pShared->settled += (double)nFrames / kSettleFps;
        return pFrame;
    }

  private:
    // Under the shared render lock.
    FramePtr renderOne(double p_dElapsed) {
        isp_picture::Image stImage;
        m_objRenderer.render({m_pShared->timeOfDay(), p_dElapsed}, m_pShared->dayNight, stImage);
        m_pShared->rendered++;
        Frame::Scene stScene;
        stScene.zones = m_objRenderer.zoneMap();
        // Frames share one list of names until the names change, which spares a copy per frame.
        if (!m_pNames || *m_pNames != m_objRenderer.zoneNames())
            m_pNames = std::make_shared<const std::vector<std::string>>(m_objRenderer.zoneNames());
        stScene.zoneNames = m_pNames;
        stScene.level = m_objRenderer.measuredLevel();
        stScene.night = m_pShared->dayNight.night();
        // m_nSequence can be read without m_mutex here, since it is written only under the render
        // lock, which is held.
        auto pFrame = std::make_shared<const Frame>(std::move(stImage), std::move(stScene),
                                                    m_nSequence + 1, p_dElapsed);
        // Encoding before the frame is published means JPEG viewers find it ready, and m_mutex is
        // not held meanwhile.
        if (m_nJpegViewers > 0) pFrame->jpeg();
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_nSequence = pFrame->sequence();
            m_pNewest = pFrame;
        }
        // After the lock: a woken viewer would only block on it again.
        m_cv.notify_all();
        if (m_pShared->onFrame) m_pShared->onFrame();
        return pFrame;
    }

    // Renders at the highest rate asked while anyone watches; with nobody it
    // sleeps on the condition until a viewer comes or the source stops.
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        Clock::time_point tNext = Clock::now();
        while (!m_bStopping) {
            if (m_setFps.empty()) {
                m_cv.wait(lock, [this] { return m_bStopping || !m_setFps.empty(); });
                // With the old time left in place, the first two frames after an idle spell would
                // come back to back.
                tNext = Clock::now();
                continue;
            }
            // The multiset is ordered, so its last entry is the highest rate: viewers at 15 and 25
            // fps give a period of 40 ms.
            const auto tPeriod = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / *m_setFps.rbegin()));
            // Released for the drawing, since renderOne() takes m_mutex itself and viewers must be
            // able to join or leave meanwhile.
            lock.unlock();
            {
                std::lock_guard<std::mutex> render(m_pShared->renderMutex);
                renderOne(m_pShared->elapsed());
            }
            lock.lock();
            // A late frame moves the schedule on instead of bursting to catch up.
            tNext = std::max(tNext + tPeriod, Clock::now());
            // Only stopping cuts this wait short; a faster viewer's rate counts from the next
            // round.
            m_cv.wait_until(lock, tNext, [this] { return m_bStopping; });
        }
    }

    std::shared_ptr<Shared> m_pShared;
    isp_picture::Renderer m_objRenderer;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::multiset<int> m_setFps;
    std::atomic<int> m_nJpegViewers{0};
    bool m_bStopping = false;
    std::thread m_thread;
    FramePtr m_pNewest;
    uint64_t m_nSequence = 0;
    std::shared_ptr<const std::vector<std::string>> m_pNames;
};

FrameSource::FrameSource(std::shared_ptr<const isp_picture::Scene> p_pScene,
                         std::function<double()> p_fnTimeOfDay)
    : m_pShared(std::make_shared<Shared>()) {
    m_pShared->scene = std::move(p_pScene);
    m_pShared->timeOfDay = std::move(p_fnTimeOfDay);
}

// Viewers share ownership of their stream and may outlive the source; stopping wakes them, and
// ended() then turns true.
FrameSource::~FrameSource() {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto& [size, pStream] : m_mapStreams) pStream->stop();
}

// The format is kept so that the destructor takes back exactly the rate and JPEG count added here.
FrameSource::Viewer::Viewer(std::shared_ptr<Stream> p_pStream, const StreamFormat& p_stFormat)
    : m_pStream(std::move(p_pStream)), m_stFormat(p_stFormat) {
    m_pStream->join(m_stFormat);
}

FrameSource::Viewer::~Viewer() { m_pStream->leave(m_stFormat); }

FramePtr FrameSource::Viewer::next(uint64_t p_nAfter, std::chrono::milliseconds p_timeout) {
    return m_pStream->next(p_nAfter, p_timeout);
}

bool FrameSource::Viewer::ended() const { return m_pStream->stopped(); }

std::shared_ptr<FrameSource::Stream> FrameSource::streamOf(int p_nWidth, int p_nHeight) {
    // Held while the stream is made, so two callers asking for one size get the same stream.
    std::lock_guard<std::mutex> guard(m_mutex);
    std::shared_ptr<Stream>& pStream = m_mapStreams[{p_nWidth, p_nHeight}];
    if (!pStream) pStream = std::make_shared<Stream>(m_pShared, p_nWidth, p_nHeight);
    return pStream;
}

std::unique_ptr<FrameSource::Viewer> FrameSource::watch(const StreamFormat& p_stFormat) {
    return std::unique_ptr<Viewer>(
        new Viewer(streamOf(p_stFormat.width, p_stFormat.height), p_stFormat));
}

FramePtr FrameSource::snapshot(int p_nWidth, int p_nHeight, double p_dSettleSeconds) {
    return streamOf(p_nWidth, p_nHeight)->snapshot(p_dSettleSeconds);
}

// Waits for a frame being drawn, so the former callback is no longer running on return. The
// callback runs under renderMutex and must not call this method, which would lock it again.
void FrameSource::onFrame(std::function<void()> p_fnNotify) {
    std::lock_guard<std::mutex> render(m_pShared->renderMutex);
    m_pShared->onFrame = std::move(p_fnNotify);
}

uint64_t FrameSource::rendered() const { return m_pShared->rendered; }

}  // namespace sensorctl::media
