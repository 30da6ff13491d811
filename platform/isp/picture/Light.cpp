/*
 * Works out how much light falls on each class of the view at a given hour, and how bright the ISP
 * would judge the result. The renderer lights the scene with the last day/night decision, measures
 * it, updates the decision, and lights it again only if that changed. Because the lamp goes into a
 * separate array that the measurement ignores, the second pass cannot alter the level that caused
 * it.
 */
#include <math.h>

#include <algorithm>

#include "Stages.h"

namespace isp_picture {

namespace {

// How much of the lamp's light reaches each depth at full strength.
constexpr float kIrReach[3] = {1.2f, 0.12f, 0.03f};
// Smart IR keeps the brightest near object below this linear level.
constexpr double kNearCeiling = 0.75;

// Points must be in order of hour. With (6, 0.2) and (18, 0.8), hour 3 falls in the segment from
// 18 to 30 as hour 27, giving 0.8 - 0.6 * 9 / 12 = 0.35.
double levelAt(const Light& p_stLight, double p_dHour) {
    const auto& pts = p_stLight.levels;
    if (pts.empty()) return 0;
    if (pts.size() == 1) return pts[0].second;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        double dEnd = b.first <= a.first ? b.first + 24 : b.first;
        double dHour = p_dHour < a.first ? p_dHour + 24 : p_dHour;
        if (dHour >= a.first && dHour <= dEnd)
            return dEnd == a.first
                       ? b.second
                       : a.second + (b.second - a.second) * (dHour - a.first) / (dEnd - a.first);
    }
    return pts[0].second;
}

}  // namespace

Lighting lightScene(const Scene& p_stScene, const Geometry& p_stGeo, const Settings& p_stSet,
                    double p_dTimeOfDay, bool p_bNight, double p_dExposure) {
    Lighting l;
    const double dHour = fmod(p_dTimeOfDay / 3600.0, 24.0);
    const size_t nClasses = p_stGeo.classes.size();
    l.visible.resize(nClasses * 3);
    l.infrared.assign(nClasses, 0);
    for (size_t c = 0; c < nClasses; ++c) {
        const int nLight = p_stGeo.classes[c].light;
        // A class without a valid light stays dark, as resize has zeroed its entries.
        if (nLight < 0 || nLight >= (int)p_stScene.lights.size()) continue;
        const Light& light = p_stScene.lights[nLight];
        const double dLevel = levelAt(light, dHour);
        for (int ch = 0; ch < 3; ++ch) l.visible[c * 3 + ch] = (float)(dLevel * light.colour[ch]);
    }
    if (p_stScene.airlight >= 0 && p_stScene.airlight < (int)p_stScene.lights.size())
        l.airlight = (float)levelAt(p_stScene.lights[p_stScene.airlight], dHour);
    if (!p_bNight || !p_stSet.irOn) return l;
    const bool bSmart = p_stSet.irMode == 0;
    for (size_t c = 0; c < nClasses; ++c) {
        const int nDepth = (int)p_stGeo.classes[c].depth;
        const int nStrength = bSmart ? p_stSet.irAuto[nDepth] : p_stSet.irManual[nDepth];
        // Strength 50 gives the reach itself and 100 twice that, so a near object gets up to 2.4.
        double dIr = kIrReach[nDepth] * std::clamp(nStrength, 0, 100) / 50.0;
        // The exposure is the previous frame's, 0 on the first, which leaves the lamp uncapped. At
        // exposure 1 and reflectance 0.9 the cap is 0.75 / 0.9, about 0.83.
        if (bSmart && nDepth == (int)Depth::Near && p_stGeo.classMax[c] > 0 && p_dExposure > 0)
            dIr = std::min(dIr, kNearCeiling / (p_dExposure * p_stGeo.classMax[c]));
        l.infrared[c] = (float)dIr;
    }
    return l;
}

int measureLevel(const Geometry& p_stGeo, const Lighting& p_stLight) {
    double dSum = 0;
    for (size_t c = 0; c < p_stGeo.classes.size(); ++c)
        for (int ch = 0; ch < 3; ++ch)
            dSum += p_stGeo.areaSum[(c * kAreas) * 3 + ch] * p_stLight.visible[c * 3 + ch];
    // Area 0 is the full frame; the floor of one pixel avoids dividing by zero. A mean of 0.01
    // gives 100 * (-2 + 4) / 4 = 50, and 0.0001 or less gives 0.
    const double dMean = dSum / (3 * std::max(1.0, p_stGeo.areaPixels[0]));
    // A decade of light is a quarter of the scale: 1 (noon sky) is 100.
    return (int)std::clamp(100 * (log10(std::max(dMean, 1e-6)) + 4) / 4, 0.0, 100.0);
}

}  // namespace isp_picture
