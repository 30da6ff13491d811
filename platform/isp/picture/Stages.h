// The stages of a frame after the view is built, in the order they run. Each
// works per light class (a table of 256 entries per channel), so that the
// pass over the pixels is one table look-up per channel.
#ifndef ISP_PICTURE_STAGES_H
#define ISP_PICTURE_STAGES_H

#include <stdint.h>

#include <vector>

#include "Geometry.h"
#include "Picture.h"
#include "Settings.h"

namespace isp_picture {

// Light on each class per channel at a time of day, in units of the noon sky.
struct Lighting {
    std::vector<float> visible;   // [class * 3 + channel]
    std::vector<float> infrared;  // [class]: added light of the IR lamp, neutral
    float airlight = 0;           // what the haze scatters: the level of the scene's airlight
};

// Light: every scene light's level by the time of day; at night the IR lamp
// lights the near, middle and far zones by their levels (smart mode: the
// automatic levels, the near one held down so near objects do not burn out
// at `exposure`).
Lighting lightScene(const Scene& p_stScene, const Geometry& p_stGeo, const Settings& p_stSet,
                    double p_dTimeOfDay, bool p_bNight, double p_dExposure);

// The level the ISP measures, 0 to 100, from the visible light alone, so that
// the IR lamp does not switch the camera back to day.
int measureLevel(const Geometry& p_stGeo, const Lighting& p_stLight);

// Exposure: shutter times gain times iris, in units of 1/100 s at 0 dB with
// the iris open. Automatic modes move toward the level of an 18% grey, a
// third of the way per frame in the log, within max_shutter and max_gain;
// the metering area and the backlight area weight what is measured.
struct Exposure {
    double shutter = 1, gain = 1, iris = 1;  // shutter in 1/100 s, gain a factor
    double gainDb = 0;
    double total() const { return shutter * gain * iris; }
};
Exposure expose(const Geometry& p_stGeo, const Settings& p_stSet, const Lighting& p_stLight,
                const Exposure& p_stPrevious, bool p_bFirst);

// White balance gains per channel, green 1. Automatic: the grey patches
// neutral under their light (the outdoor scene choice reads them under the
// sky instead), moving half way per frame; manual: red and blue gain over 128;
// presets for the indoor, outdoor, fluorescent and sodium illuminants.
void whiteBalance(const Scene& p_stScene, const Geometry& p_stGeo, const Settings& p_stSet,
                  const Lighting& p_stLight, float (&p_gains)[3], bool p_bFirst);

// Tone: per class and channel, sRGB reflectance code to display code through
// exposure, white balance, haze and defog, WDR, highlight compensation,
// gamma, contrast and brightness. The table is [class][channel][256].
void toneTables(const Geometry& p_stGeo, const Settings& p_stSet, const Lighting& p_stLight,
                const Exposure& p_stExposure, const float (&p_gains)[3], double p_dAirlight,
                std::vector<uint8_t>& p_table);

// Each swatch of the view toned: its luma, and its colour differences scaled
// by the saturation (256 unchanged, 0 for night).
struct Looks {
    std::vector<uint8_t> y, u, v;
};
void lookSwatches(const Geometry& p_stGeo, const std::vector<uint8_t>& p_table, int p_nSaturation,
                  Looks& p_stOut);

// The one pass over the pixels: the swatch's look, sensor noise (its table
// row chosen by the frame number), temporal noise reduction against the last
// frame's luma where the step from it is small enough to be noise (a larger
// one is motion, taken as it is), U and V from each 2x2 block's top-left pixel.
struct ComposeArgs {
    const Geometry* geo;
    const Looks* looks;
    int shiftX, shiftY;   // the shake, within the margin
    const int8_t* noise;  // a row of the noise table per frame
    int noiseAmp;         // noise in 1/256 of a level per unit of the table
    int temporal;         // 256: off; else the share of the new frame in 1/256
    int motion;           // the step from the last frame above which a pixel moved
    const uint8_t* previousY;
};
void compose(const ComposeArgs& p_stArgs, Image& p_stOut);

}  // namespace isp_picture

#endif
