#include "Geometry.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace isp_picture {

bool View::operator==(const View& p_o) const {
    return mirror == p_o.mirror && corridor == p_o.corridor && offsetX == p_o.offsetX &&
           offsetY == p_o.offsetY && zoom == p_o.zoom && blur == p_o.blur && sharpen == p_o.sharpen;
}

const float* linearTable() {
    static const std::vector<float> kTable = [] {
        std::vector<float> v(256);
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            v[i] = (float)(c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4));
        }
        return v;
    }();
    return kTable.data();
}

namespace {

uint8_t toSrgb(double p_dLinear) {
    const double c =
        p_dLinear <= 0.0031308 ? p_dLinear * 12.92 : 1.055 * pow(p_dLinear, 1 / 2.4) - 0.055;
    return (uint8_t)std::clamp(c * 255 + 0.5, 0.0, 255.0);
}

int topRegion(const Scene& p_stScene, double p_dU, double p_dV) {
    for (int i = (int)p_stScene.regions.size() - 1; i >= 0; --i) {
        const Region& r = p_stScene.regions[i];
        if (p_dU >= r.x && p_dU < r.x + r.w && p_dV >= r.y && p_dV < r.y + r.h) return i;
    }
    return -1;
}

// The bar a point of a wedge falls on: the phase is the integral of the bar
// count, so the bars narrow smoothly across the region.
bool wedgeBar(const Region& p_stRegion, double p_dU) {
    const double t = (p_dU - p_stRegion.x) / p_stRegion.w;
    const double dPhase =
        p_stRegion.cycles * t + (p_stRegion.cycles2 - p_stRegion.cycles) * t * t / 2;
    return dPhase - floor(dPhase) < 0.5;
}

// Separable Gaussian, edges held.
void gaussian(std::vector<float>& p_plane, int p_nW, int p_nH, double p_dSigma) {
    const int nRadius = std::max(1, (int)ceil(p_dSigma * 3));
    std::vector<float> vecKernel(2 * nRadius + 1);
    float fSum = 0;
    for (int i = -nRadius; i <= nRadius; ++i)
        fSum += vecKernel[i + nRadius] = (float)exp(-i * i / (2 * p_dSigma * p_dSigma));
    for (float& k : vecKernel) k /= fSum;
    std::vector<float> vecTmp(p_plane.size());
    for (int y = 0; y < p_nH; ++y) {
        const float* pRow = &p_plane[(size_t)y * p_nW];
        for (int x = 0; x < p_nW; ++x) {
            float f = 0;
            for (int k = -nRadius; k <= nRadius; ++k)
                f += vecKernel[k + nRadius] * pRow[std::clamp(x + k, 0, p_nW - 1)];
            vecTmp[(size_t)y * p_nW + x] = f;
        }
    }
    for (int y = 0; y < p_nH; ++y)
        for (int x = 0; x < p_nW; ++x) {
            float f = 0;
            for (int k = -nRadius; k <= nRadius; ++k)
                f += vecKernel[k + nRadius] *
                     vecTmp[(size_t)std::clamp(y + k, 0, p_nH - 1) * p_nW + x];
            p_plane[(size_t)y * p_nW + x] = f;
        }
}

// Blur, then unsharp masking; both work on linear light.
void filterPlanes(std::vector<float> (&p_planes)[3], int p_nW, int p_nH, const View& p_stView) {
    for (std::vector<float>& plane : p_planes) {
        if (p_stView.blur > 0.3) gaussian(plane, p_nW, p_nH, p_stView.blur);
        if (p_stView.sharpen == 0) continue;
        std::vector<float> vecSoft = plane;
        gaussian(vecSoft, p_nW, p_nH, 1.0);
        const float a = (float)p_stView.sharpen;
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = std::max(0.0f, plane[i] + a * (plane[i] - vecSoft[i]));
    }
}

// Which metering and backlight areas a frame pixel lies in, as bits.
unsigned areasOf(int p_nX, int p_nY, int p_nW, int p_nH) {
    const bool bMidX = p_nX * 3 >= p_nW && p_nX * 3 < 2 * p_nW;
    const bool bMidY = p_nY * 3 >= p_nH && p_nY * 3 < 2 * p_nH;
    unsigned n = 1u;
    if (bMidX && bMidY) n |= 1u << 1 | 1u << 8;
    n |= (p_nY * 2 < p_nH ? 1u << 2 : 1u << 3);
    if (p_nY * 3 < p_nH) n |= 1u << 4;
    if (p_nY * 3 >= 2 * p_nH) n |= 1u << 5;
    if (p_nX * 3 < p_nW) n |= 1u << 6;
    if (p_nX * 3 >= 2 * p_nW) n |= 1u << 7;
    return n;
}

// Every pixel's swatch; colours lose low bits until the palette fits 16 bits.
void indexSwatches(const std::vector<uint8_t> (&p_rgb)[3], const std::vector<uint8_t>& p_cls,
                   Geometry& p_g) {
    const size_t nSize = p_cls.size();
    p_g.swatch.resize(nSize);
    for (int nDrop = 0;; ++nDrop) {
        std::unordered_map<uint32_t, uint16_t> mapIndex;
        p_g.palette.clear();
        bool bFits = true;
        for (size_t i = 0; i < nSize && bFits; ++i) {
            const uint8_t r = (uint8_t)(p_rgb[0][i] >> nDrop << nDrop);
            const uint8_t g = (uint8_t)(p_rgb[1][i] >> nDrop << nDrop);
            const uint8_t b = (uint8_t)(p_rgb[2][i] >> nDrop << nDrop);
            const uint32_t nKey = (uint32_t)p_cls[i] << 24 | r << 16 | g << 8 | b;
            auto [it, bNew] = mapIndex.emplace(nKey, (uint16_t)p_g.palette.size());
            if (bNew) {
                bFits = p_g.palette.size() < 65536;
                p_g.palette.push_back({p_cls[i], r, g, b});
            }
            p_g.swatch[i] = it->second;
        }
        if (bFits) return;
    }
}

// What metering needs of the frame (the margin left out), by class and area.
void meter(const std::vector<uint8_t> (&p_rgb)[3], const std::vector<uint8_t>& p_cls,
           Geometry& p_g) {
    const float* pLinear = linearTable();
    const size_t nClasses = p_g.classes.size();
    p_g.areaSum.assign(nClasses * kAreas * 3, 0);
    p_g.classMax.assign(nClasses, 0);
    std::fill(std::begin(p_g.areaPixels), std::end(p_g.areaPixels), 0);
    for (int y = 0; y < p_g.height; ++y)
        for (int x = 0; x < p_g.width; ++x) {
            const size_t i = (size_t)(y + p_g.margin) * p_g.stride + x + p_g.margin;
            const unsigned nAreas = areasOf(x, y, p_g.width, p_g.height);
            const int nClass = p_cls[i];
            const float l[3] = {pLinear[p_rgb[0][i]], pLinear[p_rgb[1][i]], pLinear[p_rgb[2][i]]};
            p_g.classMax[nClass] =
                std::max(p_g.classMax[nClass], (double)std::max({l[0], l[1], l[2]}));
            for (int a = 0; a < kAreas; ++a) {
                if (!(nAreas & 1u << a)) continue;
                p_g.areaPixels[a] += 1;
                for (int c = 0; c < 3; ++c)
                    p_g.areaSum[((size_t)nClass * kAreas + a) * 3 + c] += l[c];
            }
        }
}

}  // namespace

void buildGeometry(const Scene& p_stScene, int p_nWidth, int p_nHeight, int p_nMargin,
                   const View& p_stView, Geometry& p_stOut) {
    Geometry& g = p_stOut;
    g.view = p_stView;
    g.width = p_nWidth;
    g.height = p_nHeight;
    g.margin = p_nMargin;
    g.stride = p_nWidth + 2 * p_nMargin;
    const int nRows = p_nHeight + 2 * p_nMargin;
    const size_t nSize = (size_t)g.stride * nRows;

    // Regions sharing light, depth and haze share a class; zones by name.
    std::map<std::tuple<int, int, float>, int> mapClass;
    std::map<std::string, int> mapZone;
    std::vector<int> vecClassOf, vecZoneOf;
    g.classes.clear();
    g.zoneNames.clear();
    g.greyClasses.clear();
    for (const Region& r : p_stScene.regions) {
        auto key = std::make_tuple(r.light, (int)r.depth, r.haze);
        auto [itC, bNewC] = mapClass.emplace(key, (int)g.classes.size());
        if (bNewC) g.classes.push_back({r.light, r.depth, r.haze});
        vecClassOf.push_back(itC->second);
        auto [itZ, bNewZ] = mapZone.emplace(r.zone, (int)g.zoneNames.size());
        if (bNewZ) g.zoneNames.push_back(r.zone);
        vecZoneOf.push_back(itZ->second);
        if (r.grey && std::find(g.greyClasses.begin(), g.greyClasses.end(), itC->second) ==
                          g.greyClasses.end())
            g.greyClasses.push_back(itC->second);
    }
    const int nBackground = (int)g.classes.size();
    g.classes.push_back({0, Depth::Far, 0});
    g.zoneNames.push_back("background");

    std::vector<float> planes[3];
    for (auto& p : planes) p.assign(nSize, 0);
    std::vector<uint8_t> cls(nSize, (uint8_t)nBackground);
    g.zone.assign(nSize, (uint8_t)(g.zoneNames.size() - 1));
    const float* pLinear = linearTable();
    const double dScale = 1.0 / (p_stView.corridor ? p_nWidth : p_nHeight) / p_stView.zoom;
    for (int by = 0; by < nRows; ++by) {
        for (int bx = 0; bx < g.stride; ++bx) {
            // A frame pixel's centre, mirrored as the sensor reads out, turned, zoomed, moved.
            double fx = bx - p_nMargin + 0.5, fy = by - p_nMargin + 0.5;
            if (p_stView.mirror & 1) fx = p_nWidth - fx;
            if (p_stView.mirror & 2) fy = p_nHeight - fy;
            const double dx = fx - p_nWidth / 2.0, dy = fy - p_nHeight / 2.0;
            double sx = dx * dScale, sy = dy * dScale;
            if (p_stView.corridor) std::tie(sx, sy) = std::make_pair(-dy * dScale, dx * dScale);
            const double u = 0.5 + (sx + p_stView.offsetX * p_stScene.aspect) / p_stScene.aspect;
            const double v = 0.5 + sy + p_stView.offsetY;
            const int nRegion =
                topRegion(p_stScene, std::clamp(u, 0.0, 0.999999), std::clamp(v, 0.0, 0.999999));
            const size_t i = (size_t)by * g.stride + bx;
            if (nRegion < 0) continue;
            const Region& r = p_stScene.regions[nRegion];
            cls[i] = (uint8_t)vecClassOf[nRegion];
            g.zone[i] = (uint8_t)vecZoneOf[nRegion];
            if (r.pattern == Pattern::Wedge) {
                // Four samples across the pixel, so that fine bars blend instead of aliasing.
                const double dStep = dScale / p_stScene.aspect / 4;
                int nOn = 0;
                for (int k = 0; k < 4; ++k) nOn += wedgeBar(r, u + (k - 1.5) * dStep);
                for (int c = 0; c < 3; ++c)
                    planes[c][i] =
                        (pLinear[r.colour[c]] * nOn + pLinear[r.colour2[c]] * (4 - nOn)) / 4;
            } else {
                for (int c = 0; c < 3; ++c) planes[c][i] = pLinear[r.colour[c]];
            }
        }
    }
    filterPlanes(planes, g.stride, nRows, p_stView);

    std::vector<uint8_t> rgb[3];
    for (int c = 0; c < 3; ++c) {
        rgb[c].resize(nSize);
        for (size_t i = 0; i < nSize; ++i) rgb[c][i] = toSrgb(std::min(planes[c][i], 1.0f));
    }
    indexSwatches(rgb, cls, g);
    meter(rgb, cls, g);
}

}  // namespace isp_picture
