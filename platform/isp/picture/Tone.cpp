#include <math.h>

#include <algorithm>

#include "Stages.h"

namespace isp_picture {

namespace {

constexpr double kGammas[] = {1.8, 2.2, 2.6};

// WDR: a log curve that lifts the shadows and brings a white point above 1
// down to 1; the true (sensor) WDR holds a wider range than the digital one.
double wdr(double p_dS, const Settings& p_stSet) {
    if (p_stSet.wdrMode != 1 && p_stSet.wdrMode != 2) return p_dS;
    const double dA = 4 + 60 * std::clamp(p_stSet.wdrLevel, 0, 100) / 100.0;
    const double dWhite = p_stSet.wdrMode == 2 ? 16 : 4;
    return log1p(dA * p_dS) / log1p(dA * dWhite);
}

// Highlight compensation: above a knee lowered by the level, highlights run
// into a ceiling below white instead of clipping.
double hlc(double p_dS, const Settings& p_stSet) {
    if (!p_stSet.hlcOn) return p_dS;
    const double dLevel = std::clamp(p_stSet.hlcLevel, 0, 100) / 100.0;
    const double dKnee = 0.7 - 0.4 * dLevel, dCeiling = 0.95 - 0.2 * dLevel;
    if (p_dS <= dKnee) return p_dS;
    return dKnee + (dCeiling - dKnee) * (1 - exp(-(p_dS - dKnee) / (dCeiling - dKnee)));
}

}  // namespace

void toneTables(const Geometry& p_stGeo, const Settings& p_stSet, const Lighting& p_stLight,
                const Exposure& p_stExposure, const float (&p_gains)[3], double p_dAirlight,
                std::vector<uint8_t>& p_table) {
    const float* pLinear = linearTable();
    const size_t nClasses = p_stGeo.classes.size();
    p_table.resize(nClasses * 3 * 256);
    const double dE = p_stExposure.total();
    const double dInvGamma = 1 / kGammas[std::clamp(p_stSet.gamma, 0, 2)];
    const double dContrast = 0.25 + 1.5 * std::clamp(p_stSet.contrast, 0, 100) / 100.0;
    const double dBright = (std::clamp(p_stSet.brightness, 0, 100) - 50) / 100.0 * 0.6;
    const double dDefog = p_stSet.defogOn ? std::clamp(p_stSet.defogLevel, 0, 100) / 100.0 : 0;
    for (size_t c = 0; c < nClasses; ++c) {
        const double dHaze = p_stGeo.classes[c].haze;
        // Defog takes back part of the haze's airlight and stretches what is left.
        const double dLeft = dHaze * (1 - 0.9 * dDefog);
        for (int ch = 0; ch < 3; ++ch) {
            const double dLight =
                p_stLight.visible[c * 3 + ch] * p_gains[ch] + p_stLight.infrared[c];
            uint8_t* pOut = &p_table[(c * 3 + ch) * 256];
            for (int i = 0; i < 256; ++i) {
                double s = pLinear[i] * dLight * dE;
                s = (s * (1 - dHaze) + dHaze * p_dAirlight * dE -
                     (dHaze - dLeft) * p_dAirlight * dE) /
                    (1 - (dHaze - dLeft));
                s = hlc(wdr(std::max(s, 0.0), p_stSet), p_stSet);
                double o = pow(std::min(s, 1.0), dInvGamma);
                o = 0.5 + (o - 0.5) * dContrast + dBright;
                pOut[i] = (uint8_t)std::clamp(o * 255 + 0.5, 0.0, 255.0);
            }
        }
    }
}

}  // namespace isp_picture
