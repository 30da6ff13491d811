#include <algorithm>

#include "Stages.h"

namespace isp_picture {

namespace {

// Illuminant colours of the presets: indoor (tungsten), outdoor, fluorescent, sodium.
constexpr float kPresets[4][3] = {
    {1.35f, 1, 0.6f}, {1, 1, 0.95f}, {1.1f, 1, 0.85f}, {1.8f, 1, 0.3f}};

// The light on the grey patches, or with the outdoor choice the sky's.
void referenceLight(const Scene& p_stScene, const Geometry& p_stGeo, const Settings& p_stSet,
                    const Lighting& p_stLight, float (&p_rgb)[3]) {
    std::fill(std::begin(p_rgb), std::end(p_rgb), 0.0f);
    if (p_stSet.sceneChoice == 1 || p_stGeo.greyClasses.empty()) {
        const int nSky = p_stScene.airlight;
        if (nSky >= 0 && nSky < (int)p_stScene.lights.size())
            std::copy(std::begin(p_stScene.lights[nSky].colour),
                      std::end(p_stScene.lights[nSky].colour), p_rgb);
        return;
    }
    for (int c : p_stGeo.greyClasses)
        for (int ch = 0; ch < 3; ++ch) p_rgb[ch] += p_stLight.visible[c * 3 + ch];
}

}  // namespace

void whiteBalance(const Scene& p_stScene, const Geometry& p_stGeo, const Settings& p_stSet,
                  const Lighting& p_stLight, float (&p_gains)[3], bool p_bFirst) {
    float target[3] = {1, 1, 1};
    if (p_stSet.wbMode == 1) {
        target[0] = p_stSet.redGain / 128.0f;
        target[2] = p_stSet.blueGain / 128.0f;
    } else {
        float rgb[3];
        if (p_stSet.wbMode >= 2 && p_stSet.wbMode <= 5)
            std::copy(std::begin(kPresets[p_stSet.wbMode - 2]),
                      std::end(kPresets[p_stSet.wbMode - 2]), rgb);
        else
            referenceLight(p_stScene, p_stGeo, p_stSet, p_stLight, rgb);
        if (rgb[0] > 0 && rgb[1] > 0 && rgb[2] > 0) {
            target[0] = rgb[1] / rgb[0];
            target[2] = rgb[1] / rgb[2];
        }
    }
    // Automatic balance moves half way each frame; a manual one is set at once.
    const float fShare = p_bFirst || p_stSet.wbMode != 0 ? 1.0f : 0.5f;
    for (int ch = 0; ch < 3; ++ch) p_gains[ch] += (target[ch] - p_gains[ch]) * fShare;
}

}  // namespace isp_picture
