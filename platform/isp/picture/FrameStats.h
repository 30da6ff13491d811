// Statistics of a frame by zone of the scene, for scripts and tests to check
// that a setting did what it should.
#ifndef ISP_PICTURE_FRAMESTATS_H
#define ISP_PICTURE_FRAMESTATS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Picture.h"

namespace isp_picture {

// `mean` is the mean level (Y, 0 to 255); `u` and `v` the mean colour
// difference (blue and red, 0 neutral); `colourfulness` the mean distance
// from grey; `sharpness` the mean step between neighbours; `noise` the
// deviation of Y from its neighbours' mean; `x` and `y` the zone's centre in
// fractions of the frame's width and height.
struct ZoneStats {
    std::string zone;
    uint64_t pixels = 0;
    double mean = 0, u = 0, v = 0, colourfulness = 0, sharpness = 0, noise = 0, x = 0, y = 0;
};

// The whole frame first (zone "frame"), then every zone that shows, in the
// scene's order.
std::vector<ZoneStats> frameStats(const Image& p_stImage, const std::vector<uint8_t>& p_vecZones,
                                  const std::vector<std::string>& p_vecNames);

}  // namespace isp_picture

#endif
