// What the streams show: the camera's newest pictures at a stream's size.
#ifndef MEDIA_RTSPPICTURES_H
#define MEDIA_RTSPPICTURES_H

#include <stdint.h>

#include <memory>
#include <vector>

namespace media {

// One session's view, held while it plays.
class RtspPictureFeed {
  public:
    virtual ~RtspPictureFeed() = default;
    // Fills p_vecI420 with the newest picture in I420 (the luma plane, then the two
    // quarter-size chroma planes), at once; false when there is none yet.
    virtual bool draw(std::vector<uint8_t>& p_vecI420) = 0;
};

class RtspPictures {
  public:
    virtual ~RtspPictures() = default;
    virtual std::unique_ptr<RtspPictureFeed> watch(int p_nWidth, int p_nHeight, int p_nFps) = 0;
};

}  // namespace media

#endif
