// What the simulated camera looks at, as read from the scene file: lights that
// follow the time of day and flat regions lit by them.
#ifndef ISP_PICTURE_SCENE_H
#define ISP_PICTURE_SCENE_H

#include <stdint.h>

#include <string>
#include <vector>

namespace isp_picture {

enum class Depth : uint8_t { Near, Middle, Far };

// A light's level over the day: points (hour, level) joined by straight lines,
// wrapping at midnight; level 1 is the noon sky. The colour is the
// illuminant's, green 1.
struct Light {
    std::string name;
    std::vector<std::pair<double, double>> levels;
    float colour[3] = {1, 1, 1};
};

enum class Pattern : uint8_t { Solid, Wedge };

// A rectangle of the view in fractions of its width and height, drawn over the
// regions before it. `zone` names it in the statistics (several regions may
// share one); `grey` marks the neutral patches automatic white balance reads.
// A wedge alternates `colour` and `colour2` in bars whose count across the
// region grows from `cycles` to `cycles2`.
struct Region {
    std::string zone;
    float x = 0, y = 0, w = 1, h = 1;
    uint8_t colour[3] = {128, 128, 128};  // sRGB reflectance
    uint8_t colour2[3] = {0, 0, 0};
    int light = 0;  // index into Scene::lights
    Depth depth = Depth::Middle;
    float haze = 0;  // share of airlight in front of it, 0 to 1
    bool grey = false;
    Pattern pattern = Pattern::Solid;
    float cycles = 0, cycles2 = 0;
};

struct Scene {
    float aspect = 16.0f / 9.0f;  // width over height
    std::vector<Light> lights;
    std::vector<Region> regions;
    int airlight = 0;  // the light whose level the haze scatters
    // The lens focus position that is sharp at x1, and how far it moves per
    // step of zoom ratio; `focusPerPixel` focus units blur by one pixel.
    double focusSharp = 5000, focusSlope = 0, focusPerPixel = 400;
    // The mount's shake: amplitude in fractions of the height, period in seconds.
    double shakeAmplitude = 0, shakePeriod = 1;
};

}  // namespace isp_picture

#endif
