/*
 * Fills an I420 picture of neutral grey, its level taken from the simulated ISP, with a bar one
 * pixel further right at each call.
 */
#include "RtspLevelPictures.h"

#include <algorithm>

#include "isp_sim.h"

namespace media {

namespace {
const uint32_t kBrightnessCommand = 34;  // 0..100
}

bool RtspLevelPictures::draw(int p_nWidth, int p_nHeight, std::vector<uint8_t>& p_vecI420) {
    const int nBrightness = int(std::min<uint32_t>(isp_sim::value(kBrightnessCommand), 100));
    const size_t nLuma = size_t(p_nWidth) * p_nHeight;
    p_vecI420.assign(nLuma + nLuma / 2, 128);
    // Maps 0..100 to video levels 16..235: brightness 50 gives 16 + 109 = 125, so the ramp runs
    // from 109 to 140 and the bar is 130.
    const int nLevel = 16 + nBrightness * 219 / 100;
    const int nBar = int(m_nFrame++ % unsigned(p_nWidth));
    for (int nY = 0; nY < p_nHeight; ++nY) {
        uint8_t* pRow = &p_vecI420[size_t(nY) * p_nWidth];
        // A gentle left-to-right ramp around the level gives the encoder some texture.
        for (int nX = 0; nX < p_nWidth; ++nX)
            pRow[nX] = uint8_t(std::clamp(nLevel - 16 + nX * 32 / p_nWidth, 0, 255));
        for (int nX = nBar; nX < std::min(nBar + p_nWidth / 32, p_nWidth); ++nX)
            pRow[nX] = uint8_t(255 - nLevel);
    }
    return true;
}

}  // namespace media
