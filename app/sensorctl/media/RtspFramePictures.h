// The streams' pictures from the owner's frame source.
#ifndef MEDIA_RTSPFRAMEPICTURES_H
#define MEDIA_RTSPFRAMEPICTURES_H

#include "FrameSource.h"
#include "RtspPictures.h"

namespace media {

class RtspFramePictures : public RtspPictures {
  public:
    explicit RtspFramePictures(sensorctl::media::FrameSource& p_objFrames)
        : m_objFrames(p_objFrames) {}
    std::unique_ptr<RtspPictureFeed> watch(int p_nWidth, int p_nHeight, int p_nFps) override;

  private:
    sensorctl::media::FrameSource& m_objFrames;
};

}  // namespace media

#endif
