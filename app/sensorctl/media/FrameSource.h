// The owner's one frame source: every viewer (page, snapshot, MJPEG, RTSP)
// takes its frames from here. A size renders only while someone watches it, at
// the highest rate its viewers ask for; each frame is drawn once and encoded to
// JPEG at most once, whoever asks first. A viewer always gets the newest frame,
// so a slow one skips frames and nothing queues.
#ifndef SENSORCTL_MEDIA_FRAMESOURCE_H
#define SENSORCTL_MEDIA_FRAMESOURCE_H

#include <stdint.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Picture.h"
#include "Scene.h"

namespace sensorctl::media {

// One frame, never changed once published. The pixels are I420 (full-range
// BT.601, as JPEG takes them): Y at width x height, then U and V at half width
// and half height; plane() and stride() address them.
class Frame {
  public:
    // What the picture showed beside its pixels: the zone of each pixel (index
    // into the names), the ISP's measured level and whether it was night.
    struct Scene {
        std::vector<uint8_t> zones;
        std::shared_ptr<const std::vector<std::string>> zoneNames;
        int level = 0;
        bool night = false;
    };

    Frame(isp_picture::Image&& p_stImage, Scene&& p_stScene, uint64_t p_nSequence,
          double p_dElapsed);

    int width() const { return m_stImage.width; }
    int height() const { return m_stImage.height; }
    const uint8_t* plane(int p_nIndex) const { return m_stImage.plane(p_nIndex); }
    int stride(int p_nIndex) const { return m_stImage.stride(p_nIndex); }
    const isp_picture::Image& image() const { return m_stImage; }
    const Scene& scene() const { return m_stScene; }
    // Counts the frames of its size from 1; a viewer asks for one after the last it saw.
    uint64_t sequence() const { return m_nSequence; }
    // Seconds of the source's clock at this frame.
    double elapsed() const { return m_dElapsed; }
    // The frame as JPEG (quality 80, 4:2:0), encoded by the first caller;
    // empty if the encoder failed.
    const std::string& jpeg() const;

  private:
    isp_picture::Image m_stImage;
    Scene m_stScene;
    uint64_t m_nSequence;
    double m_dElapsed;
    mutable std::once_flag m_once;
    mutable std::string m_strJpeg;
};

using FramePtr = std::shared_ptr<const Frame>;

struct StreamFormat {
    int width = 1280;  // even, 16 to 3840
    int height = 720;  // even, 16 to 2160
    int fps = 25;      // 1 to 60
    // The viewer sends JPEG: while one does, each frame is encoded before it
    // is handed out, so that no viewer waits for another's encoding.
    bool jpeg = false;
};

// Whether a format can be rendered; the reason when not.
bool validFormat(const StreamFormat& p_stFormat, std::string& p_strWhy);

class FrameSource {
  public:
    // `timeOfDay` gives the camera's clock in seconds since midnight; it is
    // called from the rendering threads.
    FrameSource(std::shared_ptr<const isp_picture::Scene> p_pScene,
                std::function<double()> p_fnTimeOfDay);
    // Stops rendering; viewers still waiting get no frame.
    ~FrameSource();
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    class Stream;

    // A viewer holds its size rendering until it is destroyed.
    class Viewer {
      public:
        ~Viewer();
        Viewer(const Viewer&) = delete;
        Viewer& operator=(const Viewer&) = delete;
        // The newest frame later than sequence `after` (0: any), waiting up to
        // `timeout`; null when none came in time or the source stopped.
        FramePtr next(uint64_t p_nAfter, std::chrono::milliseconds p_timeout);
        // The source stopped: no frame will come any more.
        bool ended() const;

      private:
        friend class FrameSource;
        Viewer(std::shared_ptr<Stream> p_pStream, const StreamFormat& p_stFormat);
        std::shared_ptr<Stream> m_pStream;
        StreamFormat m_stFormat;
    };

    // Starts watching (the format must be valid).
    std::unique_ptr<Viewer> watch(const StreamFormat& p_stFormat);

    // One frame of that size. While the size is watched it is the newest
    // frame; otherwise the caller renders `settle` seconds of frames at 25 fps
    // first, so that exposure, white balance and day/night catch up.
    FramePtr snapshot(int p_nWidth, int p_nHeight, double p_dSettleSeconds);

    // Called after each new frame of any size, on the thread that drew it (a
    // server that parks its streams wakes them); empty to stop. It must not
    // block or call back into the source.
    void onFrame(std::function<void()> p_fnNotify);

    // Frames rendered since construction, every size (for the idle check).
    uint64_t rendered() const;

  private:
    std::shared_ptr<Stream> streamOf(int p_nWidth, int p_nHeight);

    struct Shared;
    std::shared_ptr<Shared> m_pShared;
    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::shared_ptr<Stream>> m_mapStreams;
};

}  // namespace sensorctl::media

#endif
