#include "RtspFramePictures.h"

namespace media {

namespace {

class FrameFeed : public RtspPictureFeed {
  public:
    explicit FrameFeed(std::unique_ptr<sensorctl::media::FrameSource::Viewer> p_pViewer)
        : m_pViewer(std::move(p_pViewer)) {}

    bool draw(std::vector<uint8_t>& p_vecI420) override {
        // Never waits: the server's thread serves every session. Without a newer frame
        // the last one is sent again, keeping the stream's rate.
        sensorctl::media::FramePtr pFrame =
            m_pViewer->next(m_pLast ? m_pLast->sequence() : 0, std::chrono::milliseconds(0));
        if (pFrame) m_pLast = std::move(pFrame);
        if (!m_pLast) return false;
        p_vecI420 = m_pLast->image().data;
        return true;
    }

  private:
    std::unique_ptr<sensorctl::media::FrameSource::Viewer> m_pViewer;
    sensorctl::media::FramePtr m_pLast;
};

}  // namespace

std::unique_ptr<RtspPictureFeed> RtspFramePictures::watch(int p_nWidth, int p_nHeight, int p_nFps) {
    return std::make_unique<FrameFeed>(m_objFrames.watch({p_nWidth, p_nHeight, p_nFps}));
}

}  // namespace media
