#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>

#include "Geometry.h"
#include "Picture.h"
#include "Settings.h"
#include "Stages.h"
#include "isp_sim.h"

namespace isp_picture {

namespace {

// Rows of noise beyond the frame's, so that each frame reads another stretch.
constexpr int kNoiseRows = 61;
constexpr double kPi = 3.14159265358979323846;

double strength(int p_nOn, int p_nMode, int p_nAuto, int p_nManual) {
    if (!p_nOn) return 0;
    return std::clamp(p_nMode == 0 ? p_nAuto : p_nManual, 0, 100) / 100.0;
}

}  // namespace

uint8_t* Image::plane(int p_nIndex) {
    const size_t nLuma = (size_t)width * height;
    return data.data() + (p_nIndex == 0 ? 0 : nLuma + (p_nIndex - 1) * (nLuma / 4));
}

const uint8_t* Image::plane(int p_nIndex) const {
    return const_cast<Image*>(this)->plane(p_nIndex);
}

struct Renderer::Impl {
    std::shared_ptr<const Scene> scene;
    int width, height, margin;
    Geometry geo;
    bool haveGeo = false;
    Exposure exposure;
    float gains[3] = {1, 1, 1};
    bool first = true;
    std::vector<int8_t> noise;
    std::vector<uint8_t> table;
    Looks looks;
    // What the tables and looks were made from; empty once the view changes.
    std::vector<double> toneKey;
    Image last;
    uint64_t frames = 0;
    int level = 0;
    int shiftX = 0, shiftY = 0;
    mutable std::vector<uint8_t> zones;
    mutable bool zonesValid = false;

    View viewOf(const Settings& s) const;
    void shake(const Settings& s, const Moment& m);
};

// The view: mirror and flip, corridor, offset, zoom ratio from the lens
// position, focus blur from the distance to the sharp position at that
// zoom, 2D noise reduction's smoothing, sharpness.
View Renderer::Impl::viewOf(const Settings& s) const {
    View v;
    v.mirror = s.mirror & 3;
    v.corridor = s.corridor != 0;
    v.offsetX = (s.offsetH - 32) * 0.002;
    v.offsetY = (s.offsetV - 32) * 0.002;
    const double dSpan = std::max(1.0, (double)s.zoomMax - s.zoomMin);
    v.zoom = 1 + 15 * std::clamp(((double)s.zoom - s.zoomMin) / dSpan, 0.0, 1.0);
    const double dScale = width / 1280.0;
    const double dSharpAt = scene->focusSharp + scene->focusSlope * (v.zoom - 1);
    const double dFocus =
        std::min(12.0, fabs((double)s.focus - dSharpAt) / scene->focusPerPixel) * dScale;
    const double dNr = strength(s.nr2dOn, s.nr2dMode, s.nr2dAuto, s.nr2dManual) * dScale;
    // Quarter pixels, so that a step too small to see does not rebuild the view.
    v.blur = round(sqrt(dFocus * dFocus + dNr * dNr) * 4) / 4;
    const int nSharp = std::clamp(s.sharpness, 0, 100);
    v.sharpen = nSharp < 50 ? -0.8 * (50 - nSharp) / 50 : 2.0 * (nSharp - 50) / 50;
    return v;
}

// The mount shakes in two directions; stabilisation takes out all but a
// share of it that shrinks with its level.
void Renderer::Impl::shake(const Settings& s, const Moment& m) {
    double dX = margin > 1
                    ? scene->shakeAmplitude * height * sin(2 * kPi * m.elapsed / scene->shakePeriod)
                    : 0;
    double dY = margin > 1 ? 0.6 * scene->shakeAmplitude * height *
                                 cos(2 * kPi * m.elapsed / (1.3 * scene->shakePeriod))
                           : 0;
    if (s.shakeOn) {
        const double dLeft = 1 - 0.95 * std::clamp(s.shakeLevel, 0, 100) / 100.0;
        dX *= dLeft;
        dY *= dLeft;
    }
    shiftX = std::clamp((int)lround(dX), -margin, margin);
    shiftY = std::clamp((int)lround(dY), -margin, margin);
}

Renderer::Renderer(std::shared_ptr<const Scene> p_pScene, int p_nWidth, int p_nHeight)
    : m_pImpl(new Impl) {
    Impl& d = *m_pImpl;
    d.scene = std::move(p_pScene);
    d.width = p_nWidth;
    d.height = p_nHeight;
    d.margin = (int)ceil(d.scene->shakeAmplitude * p_nHeight) + 1;
    // A fixed seed: the same inputs give the same frames.
    std::mt19937 objGen(35);
    std::normal_distribution<float> objNormal(0, 16);
    d.noise.resize((size_t)p_nWidth * (p_nHeight + kNoiseRows));
    for (int8_t& n : d.noise) n = (int8_t)std::clamp((int)lround(objNormal(objGen)), -127, 127);
}

Renderer::~Renderer() = default;

void Renderer::render(const Moment& p_stMoment, DayNight& p_objDayNight, Image& p_stOut) {
    Impl& d = *m_pImpl;
    const Settings s = readSettings();
    p_stOut.width = d.width;
    p_stOut.height = d.height;
    p_stOut.data.resize((size_t)d.width * d.height * 3 / 2);
    if (s.freeze && !d.first) {
        p_stOut.data = d.last.data;
        return;
    }
    const View v = d.viewOf(s);
    if (!d.haveGeo || !(v == d.geo.view)) {
        buildGeometry(*d.scene, d.width, d.height, d.margin, v, d.geo);
        d.haveGeo = true;
        d.toneKey.clear();
        d.zonesValid = false;
    }
    const double dPrevious = d.first ? 0 : d.exposure.total();
    // Read once: another picture of the camera may update the decision in between,
    // and the light must be drawn again whenever it differs from what lit it.
    const bool bWasNight = p_objDayNight.night();
    Lighting light = lightScene(*d.scene, d.geo, s, p_stMoment.timeOfDay, bWasNight, dPrevious);
    d.level = measureLevel(d.geo, light);
    const DayNightRule stRule{s.dnMode, s.d2nThr, s.n2dThr, s.dnDelay, s.nightStart, s.dayStart};
    const bool bNight = p_objDayNight.update(stRule, d.level, p_stMoment);
    isp_sim::setDnMode(bNight ? 1 : 0);
    if (bNight != bWasNight)
        light = lightScene(*d.scene, d.geo, s, p_stMoment.timeOfDay, bNight, dPrevious);

    d.exposure = expose(d.geo, s, light, d.exposure, d.first);
    whiteBalance(*d.scene, d.geo, s, light, d.gains, d.first);
    // Once exposure and white balance have settled, the tables stay as they are.
    std::vector<double> vecKey = {d.exposure.total(),
                                  d.gains[0],
                                  d.gains[1],
                                  d.gains[2],
                                  light.airlight,
                                  (double)bNight,
                                  (double)d.geo.palette.size()};
    vecKey.insert(vecKey.end(), light.visible.begin(), light.visible.end());
    vecKey.insert(vecKey.end(), light.infrared.begin(), light.infrared.end());
    for (int n : {s.brightness, s.contrast, s.saturation, s.gamma, s.wdrMode, s.wdrLevel, s.hlcOn,
                  s.hlcLevel, s.defogOn, s.defogLevel})
        vecKey.push_back(n);
    if (vecKey != d.toneKey) {
        toneTables(d.geo, s, light, d.exposure, d.gains, light.airlight, d.table);
        lookSwatches(d.geo, d.table, bNight ? 0 : std::clamp(s.saturation, 0, 100) * 256 / 50,
                     d.looks);
        d.toneKey = std::move(vecKey);
    }

    const int nShiftX = d.shiftX, nShiftY = d.shiftY;
    d.shake(s, p_stMoment);
    if (nShiftX != d.shiftX || nShiftY != d.shiftY) d.zonesValid = false;
    // Sensor noise grows with the gain; 2D reduction takes part of it out.
    const double dNoise = (0.3 + 0.5 * sqrt(d.exposure.gain)) *
                          (1 - 0.6 * strength(s.nr2dOn, s.nr2dMode, s.nr2dAuto, s.nr2dManual));
    const double dTemporal = strength(s.nr3dOn, s.nr3dMode, s.nr3dAuto, s.nr3dManual);
    ComposeArgs args;
    args.geo = &d.geo;
    args.looks = &d.looks;
    args.shiftX = d.shiftX;
    args.shiftY = d.shiftY;
    args.noise = d.noise.data() + (size_t)(d.frames * 37 % kNoiseRows) * d.width;
    args.noiseAmp = (int)lround(dNoise * 16);
    args.temporal = (int)lround(256 * (1 - 0.75 * dTemporal));
    args.motion = (int)lround(3 * dNoise) + 2;
    args.previousY = dTemporal > 0 && !d.first ? d.last.data.data() : nullptr;
    compose(args, p_stOut);
    d.last.data = p_stOut.data;
    d.first = false;
    ++d.frames;
}

int Renderer::width() const { return m_pImpl->width; }
int Renderer::height() const { return m_pImpl->height; }
int Renderer::measuredLevel() const { return m_pImpl->level; }
const std::vector<std::string>& Renderer::zoneNames() const { return m_pImpl->geo.zoneNames; }

const std::vector<uint8_t>& Renderer::zoneMap() const {
    const Impl& d = *m_pImpl;
    if (d.zonesValid) return d.zones;
    d.zones.resize((size_t)d.width * d.height);
    for (int y = 0; y < d.height && d.haveGeo; ++y)
        memcpy(&d.zones[(size_t)y * d.width],
               &d.geo.zone[(size_t)(y + d.margin + d.shiftY) * d.geo.stride + d.margin + d.shiftX],
               d.width);
    d.zonesValid = true;
    return d.zones;
}

}  // namespace isp_picture
