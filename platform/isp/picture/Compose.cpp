#include <algorithm>

#include "Stages.h"

namespace isp_picture {

namespace {

inline int clampByte(int p_n) { return p_n < 0 ? 0 : p_n > 255 ? 255 : p_n; }

}  // namespace

void compose(const ComposeArgs& p_stArgs, Image& p_stOut) {
    const Geometry& g = *p_stArgs.geo;
    const int nW = g.width, nH = g.height;
    uint8_t* pY = p_stOut.plane(0);
    uint8_t* pU = p_stOut.plane(1);
    uint8_t* pV = p_stOut.plane(2);
    const int nSat = p_stArgs.saturation;
    const int nMotion = p_stArgs.motion;
    for (int y = 0; y < nH; ++y) {
        const size_t nBase = (size_t)(y + g.margin + p_stArgs.shiftY) * g.stride + g.margin + p_stArgs.shiftX;
        const uint8_t* pR = &g.rgb[0][nBase];
        const uint8_t* pG = &g.rgb[1][nBase];
        const uint8_t* pB = &g.rgb[2][nBase];
        const uint8_t* pC = &g.cls[nBase];
        const int8_t* pNoise = p_stArgs.noise + (size_t)y * nW;
        const uint8_t* pPrev = p_stArgs.previousY ? p_stArgs.previousY + (size_t)y * nW : nullptr;
        uint8_t* pOutY = pY + (size_t)y * nW;
        const bool bChroma = (y & 1) == 0;
        uint8_t* pOutU = pU + (size_t)(y / 2) * (nW / 2);
        uint8_t* pOutV = pV + (size_t)(y / 2) * (nW / 2);
        for (int x = 0; x < nW; ++x) {
            const uint8_t* pT = p_stArgs.table + (size_t)pC[x] * 768;
            const int r = pT[pR[x]], gr = pT[256 + pG[x]], b = pT[512 + pB[x]];
            int l = (77 * r + 150 * gr + 29 * b + 128) >> 8;
            l += (pNoise[x] * p_stArgs.noiseAmp) >> 8;
            if (pPrev) {
                const int nStep = l - pPrev[x];
                if (nStep <= nMotion && nStep >= -nMotion) l = pPrev[x] + ((nStep * p_stArgs.temporal) >> 8);
            }
            pOutY[x] = (uint8_t)clampByte(l);
            if (bChroma && (x & 1) == 0) {
                const int u = (-43 * r - 85 * gr + 128 * b) >> 8;
                const int v = (128 * r - 107 * gr - 21 * b) >> 8;
                pOutU[x / 2] = (uint8_t)clampByte(128 + ((u * nSat) >> 8));
                pOutV[x / 2] = (uint8_t)clampByte(128 + ((v * nSat) >> 8));
            }
        }
    }
}

}  // namespace isp_picture
