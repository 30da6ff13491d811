#include "FrameStats.h"

#include <math.h>
#include <stdlib.h>

namespace isp_picture {

namespace {

struct Sums {
    uint64_t pixels = 0, inner = 0, chroma = 0;
    double y = 0, u = 0, v = 0, colour = 0, step = 0, residue = 0, x = 0, row = 0;
};

void add(Sums& p_stSums, const Image& p_stImage, int p_nX, int p_nY, bool p_bInner) {
    const uint8_t* pY = p_stImage.plane(0);
    const int nW = p_stImage.width;
    const size_t i = (size_t)p_nY * nW + p_nX;
    p_stSums.pixels++;
    p_stSums.y += pY[i];
    p_stSums.x += p_nX + 0.5;
    p_stSums.row += p_nY + 0.5;
    if (p_nX % 2 == 0 && p_nY % 2 == 0) {
        const size_t c = (size_t)(p_nY / 2) * (nW / 2) + p_nX / 2;
        const double u = p_stImage.plane(1)[c] - 128.0, v = p_stImage.plane(2)[c] - 128.0;
        p_stSums.chroma++;
        p_stSums.u += u;
        p_stSums.v += v;
        p_stSums.colour += sqrt(u * u + v * v);
    }
    if (!p_bInner) return;
    const int l = pY[i - 1], r = pY[i + 1], t = pY[i - nW], b = pY[i + nW], c = pY[i];
    p_stSums.inner++;
    p_stSums.step += abs(r - c) + abs(b - c);
    const double dResidue = c - (l + r + t + b) / 4.0;
    p_stSums.residue += dResidue * dResidue;
}

ZoneStats finish(const std::string& p_strZone, const Sums& p_stSums, const Image& p_stImage) {
    ZoneStats z;
    z.zone = p_strZone;
    z.pixels = p_stSums.pixels;
    if (!z.pixels) return z;
    z.mean = p_stSums.y / z.pixels;
    z.x = p_stSums.x / z.pixels / p_stImage.width;
    z.y = p_stSums.row / z.pixels / p_stImage.height;
    if (p_stSums.chroma) {
        z.u = p_stSums.u / p_stSums.chroma;
        z.v = p_stSums.v / p_stSums.chroma;
        z.colourfulness = p_stSums.colour / p_stSums.chroma;
    }
    if (p_stSums.inner) {
        z.sharpness = p_stSums.step / p_stSums.inner / 2;
        // The residue of white noise against its four neighbours' mean has
        // 5/4 of its variance.
        z.noise = sqrt(p_stSums.residue / p_stSums.inner / 1.25);
    }
    return z;
}

}  // namespace

std::vector<ZoneStats> frameStats(const Image& p_stImage, const std::vector<uint8_t>& p_vecZones,
                                  const std::vector<std::string>& p_vecNames) {
    const int nW = p_stImage.width, nH = p_stImage.height;
    Sums whole;
    std::vector<Sums> vecZones(p_vecNames.size());
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x) {
            const size_t i = (size_t)y * nW + x;
            const uint8_t nZone = p_vecZones[i];
            // Steps and noise only inside a zone, never across its edge.
            const bool bInner = x > 0 && y > 0 && x < nW - 1 && y < nH - 1 &&
                                p_vecZones[i - 1] == nZone && p_vecZones[i + 1] == nZone &&
                                p_vecZones[i - nW] == nZone && p_vecZones[i + nW] == nZone;
            add(whole, p_stImage, x, y, x > 0 && y > 0 && x < nW - 1 && y < nH - 1);
            if (nZone < vecZones.size()) add(vecZones[nZone], p_stImage, x, y, bInner);
        }
    std::vector<ZoneStats> vecOut{finish("frame", whole, p_stImage)};
    for (size_t z = 0; z < vecZones.size(); ++z)
        if (vecZones[z].pixels) vecOut.push_back(finish(p_vecNames[z], vecZones[z], p_stImage));
    return vecOut;
}

}  // namespace isp_picture
