// A picture whose level follows the ISP's brightness, with a bar that moves
// from frame to frame so that the encoder sees motion: what the streams show
// until the simulated ISP draws the scene.
#ifndef MEDIA_RTSPLEVELPICTURES_H
#define MEDIA_RTSPLEVELPICTURES_H

#include <atomic>

#include "RtspPictures.h"

namespace media {

class RtspLevelPictures : public RtspPictures {
  public:
    bool draw(int p_nWidth, int p_nHeight, std::vector<uint8_t>& p_vecI420) override;

  private:
    std::atomic<unsigned> m_nFrame{0};
};

}  // namespace media

#endif
