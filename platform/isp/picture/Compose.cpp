#include <algorithm>

#include "Stages.h"

namespace isp_picture {

namespace {

// Without branches: noise makes which side a pixel falls on unpredictable.
inline int clampByte(int p_n) { return std::min(std::max(p_n, 0), 255); }

// One row's inputs, copied to locals: the outputs are bytes, which may alias
// anything, so fields read through a pointer would be read again per pixel.
struct Row {
    const uint16_t* __restrict swatch;
    const int8_t* __restrict noise;
    const uint8_t* __restrict previous;
    uint8_t* __restrict y;
    uint8_t* __restrict u;
    uint8_t* __restrict v;
};

// The temporal blend runs over the finished row, where it needs no gather
// and vectorises; a row is still in cache when it does.
template <bool kChroma>
void composeRow(const Row& p_stRow, int p_nWidth, const Looks& p_stLooks, int p_nAmp,
                int p_nTemporal, int p_nMotion) {
    const Row s = p_stRow;
    const uint8_t* __restrict pLuma = p_stLooks.y.data();
    for (int x = 0; x < p_nWidth; ++x)
        s.y[x] = (uint8_t)clampByte(pLuma[s.swatch[x]] + ((s.noise[x] * p_nAmp) >> 8));
    if (s.previous) {
        for (int x = 0; x < p_nWidth; ++x) {
            // A mask, not a branch: whether a step is noise is a coin toss.
            const int l = s.y[x], p = s.previous[x];
            const int nStep = l - p;
            const int nStill = -(int)((unsigned)(nStep + p_nMotion) <= (unsigned)(2 * p_nMotion));
            const int nBlend = p + ((nStep * p_nTemporal) >> 8);
            s.y[x] = (uint8_t)((nBlend & nStill) | (l & ~nStill));
        }
    }
    if (!kChroma) return;
    const uint8_t* __restrict pU = p_stLooks.u.data();
    const uint8_t* __restrict pV = p_stLooks.v.data();
    for (int x = 0; x < p_nWidth / 2; ++x) {
        s.u[x] = pU[s.swatch[2 * x]];
        s.v[x] = pV[s.swatch[2 * x]];
    }
}

}  // namespace

void lookSwatches(const Geometry& p_stGeo, const std::vector<uint8_t>& p_table, int p_nSaturation,
                  Looks& p_stOut) {
    const size_t nCount = p_stGeo.palette.size();
    p_stOut.y.resize(nCount);
    p_stOut.u.resize(nCount);
    p_stOut.v.resize(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        const Swatch& w = p_stGeo.palette[i];
        const uint8_t* pT = &p_table[(size_t)w.cls * 768];
        const int r = pT[w.r], g = pT[256 + w.g], b = pT[512 + w.b];
        p_stOut.y[i] = (uint8_t)((77 * r + 150 * g + 29 * b + 128) >> 8);
        const int u = (-43 * r - 85 * g + 128 * b) >> 8;
        const int v = (128 * r - 107 * g - 21 * b) >> 8;
        p_stOut.u[i] = (uint8_t)clampByte(128 + ((u * p_nSaturation) >> 8));
        p_stOut.v[i] = (uint8_t)clampByte(128 + ((v * p_nSaturation) >> 8));
    }
}

void compose(const ComposeArgs& p_stArgs, Image& p_stOut) {
    const Geometry& g = *p_stArgs.geo;
    const int nW = g.width, nH = g.height;
    const bool bTemporal = p_stArgs.previousY != nullptr;
    for (int y = 0; y < nH; ++y) {
        const size_t nBase =
            (size_t)(y + g.margin + p_stArgs.shiftY) * g.stride + g.margin + p_stArgs.shiftX;
        Row stRow{&g.swatch[nBase],
                  p_stArgs.noise + (size_t)y * nW,
                  bTemporal ? p_stArgs.previousY + (size_t)y * nW : nullptr,
                  p_stOut.plane(0) + (size_t)y * nW,
                  p_stOut.plane(1) + (size_t)(y / 2) * (nW / 2),
                  p_stOut.plane(2) + (size_t)(y / 2) * (nW / 2)};
        const bool bChroma = (y & 1) == 0;
        auto fn = bChroma ? composeRow<true> : composeRow<false>;
        fn(stRow, nW, *p_stArgs.looks, p_stArgs.noiseAmp, p_stArgs.temporal, p_stArgs.motion);
    }
}

}  // namespace isp_picture
