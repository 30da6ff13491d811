// The view as the sensor sees it before any light is applied: the scene's
// reflectance sampled through mirror, flip, corridor turn, offset and zoom,
// blurred by the focus error and 2D noise reduction and sharpened. Rebuilt
// only when one of those changes; a margin around the frame leaves room for
// the shake.
#ifndef ISP_PICTURE_GEOMETRY_H
#define ISP_PICTURE_GEOMETRY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Scene.h"

namespace isp_picture {

struct View {
    int mirror = 0;  // bit 0 horizontal, bit 1 vertical
    bool corridor = false;
    double offsetX = 0, offsetY = 0;  // in fractions of the frame
    double zoom = 1;                  // ratio, 1 the widest
    double blur = 0;                  // pixels of Gaussian sigma
    double sharpen = 0;               // unsharp amount, negative softens
    bool operator==(const View& p_o) const;
};

// Regions that share light, depth and haze share the tone tables.
struct LightClass {
    int light;
    Depth depth;
    float haze;
};

// Metering areas: full, centre, upper, lower, then the backlight areas top,
// bottom, left, right, centre.
constexpr int kAreas = 9;

// One distinct look of the view: its light class and sRGB reflectance. The
// view has few (flat regions, their blurred edges, the wedge), so a frame
// tones the palette once and its pixels only look their entry up.
struct Swatch {
    uint8_t cls, r, g, b;
};

struct Geometry {
    View view;
    int width = 0, height = 0, margin = 0, stride = 0;
    // Per pixel of (width + 2 margin) by (height + 2 margin): its swatch and zone.
    std::vector<uint16_t> swatch;
    std::vector<uint8_t> zone;
    std::vector<Swatch> palette;
    std::vector<LightClass> classes;
    std::vector<std::string> zoneNames;
    std::vector<int> greyClasses;  // classes that hold neutral patches
    // Per class and area: linear reflectance summed per channel, and pixels.
    std::vector<double> areaSum;  // [class][area][channel]
    double areaPixels[kAreas] = {};
    std::vector<double> classMax;  // brightest linear reflectance of each class
};

void buildGeometry(const Scene& p_stScene, int p_nWidth, int p_nHeight, int p_nMargin,
                   const View& p_stView, Geometry& p_stOut);

// sRGB code to linear, 0 to 1.
const float* linearTable();

}  // namespace isp_picture

#endif
