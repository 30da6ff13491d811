// What the streams show: the newest picture of the camera at a stream's size.
#ifndef MEDIA_RTSPPICTURES_H
#define MEDIA_RTSPPICTURES_H

#include <stdint.h>

#include <vector>

namespace media {

class RtspPictures {
  public:
    virtual ~RtspPictures() = default;
    // Fills p_vecI420 with a p_nWidth x p_nHeight picture in I420 (the luma plane, then the
    // two quarter-size chroma planes); false when there is none to give.
    virtual bool draw(int p_nWidth, int p_nHeight, std::vector<uint8_t>& p_vecI420) = 0;
};

}  // namespace media

#endif
