#include <math.h>

#include <algorithm>

#include "Stages.h"

namespace isp_picture {

namespace {

// The shutter choices in units of 1/100 s: 1/25 to 1/10000.
constexpr double kShutters[] = {4, 2, 1, 0.4, 0.2, 0.1, 0.01};
constexpr double kMinIris = 0.02;
constexpr double kTarget = 0.18;

double shutterOf(int p_nIndex) { return kShutters[std::clamp(p_nIndex, 0, 6)]; }
// The gain setting runs 0 to 100 for 0 to 48 dB.
double gainDbOf(int p_nValue) { return 0.48 * std::clamp(p_nValue, 0, 100); }
double factorOf(double p_dDb) { return pow(10, p_dDb / 20); }

// What the metering sees at unit exposure: the chosen area, and the backlight
// area weighted up by its level.
double metered(const Geometry& p_stGeo, const Settings& p_stSet, const Lighting& p_stLight) {
    double weights[kAreas] = {};
    weights[std::clamp(p_stSet.meterArea, 0, 3)] = 1;
    if (p_stSet.blcOn)
        weights[4 + std::clamp(p_stSet.blcArea, 0, 4)] += 1 + 9 * p_stSet.blcLevel / 100.0;
    double dSum = 0, dPixels = 0;
    for (int a = 0; a < kAreas; ++a) {
        if (weights[a] == 0) continue;
        dPixels += weights[a] * p_stGeo.areaPixels[a];
        for (size_t c = 0; c < p_stGeo.classes.size(); ++c)
            for (int ch = 0; ch < 3; ++ch)
                dSum += weights[a] * p_stGeo.areaSum[(c * kAreas + a) * 3 + ch] *
                        (p_stLight.visible[c * 3 + ch] + p_stLight.infrared[c]);
    }
    return dSum / (3 * std::max(1.0, dPixels));
}

double toward(double p_dFrom, double p_dTo) { return p_dFrom * pow(p_dTo / p_dFrom, 1.0 / 3); }

}  // namespace

Exposure expose(const Geometry& p_stGeo, const Settings& p_stSet, const Lighting& p_stLight,
                const Exposure& p_stPrevious, bool p_bFirst) {
    const double dNeed = kTarget / std::max(metered(p_stGeo, p_stSet, p_stLight), 1e-7);
    const double dMaxShutter = shutterOf(p_stSet.maxShutter);
    const double dMaxGain = factorOf(gainDbOf(p_stSet.maxGain));
    const int nMode = p_stSet.exposeMode;
    Exposure e;
    e.iris = p_stSet.dcIris && nMode != 1 ? std::clamp(dNeed / dMaxShutter, kMinIris, 1.0) : 1.0;
    const bool bFixedShutter = nMode == 1 || nMode == 2;
    const bool bFixedGain = nMode == 1 || nMode == 3;
    e.gain = bFixedGain ? factorOf(gainDbOf(p_stSet.fixGain)) : 1.0;
    e.shutter = bFixedShutter ? shutterOf(p_stSet.fixShutter)
                              : std::clamp(dNeed / (e.iris * e.gain), shutterOf(6), dMaxShutter);
    if (!bFixedGain) e.gain = std::clamp(dNeed / (e.iris * e.shutter), 1.0, dMaxGain);
    if (!p_bFirst) {
        e.iris = toward(p_stPrevious.iris, e.iris);
        if (!bFixedShutter) e.shutter = toward(p_stPrevious.shutter, e.shutter);
        if (!bFixedGain) e.gain = toward(p_stPrevious.gain, e.gain);
    }
    e.gainDb = 20 * log10(e.gain);
    return e;
}

}  // namespace isp_picture
