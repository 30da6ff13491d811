/*
 * Copies the simulator's current values, looked up by command number, into one plain struct. The
 * renderer does this once at the start of a frame, so every later stage works from the same copy.
 * Values pass through unclamped; the code that uses a level limits it to its own range.
 */
#include "Settings.h"

#include "isp_sim.h"

namespace isp_picture {

namespace {

int valueOf(uint32_t p_nCmd) { return (int)isp_sim::value(p_nCmd); }

}  // namespace

Settings readSettings() {
    Settings s{};
    s.brightness = valueOf(34);
    s.contrast = valueOf(2353);
    s.saturation = valueOf(2337);
    s.sharpness = valueOf(2321);
    s.gamma = valueOf(2528);
    s.exposeMode = valueOf(16);
    s.meterArea = valueOf(96);
    s.maxShutter = valueOf(49);
    s.fixShutter = valueOf(50);
    s.maxGain = valueOf(65);
    s.fixGain = valueOf(66);
    s.dcIris = valueOf(80);
    s.wbMode = valueOf(768);
    s.redGain = valueOf(770);
    s.blueGain = valueOf(771);
    s.sceneChoice = valueOf(176);
    s.dnMode = valueOf(144);
    s.dnDelay = valueOf(147);
    s.d2nThr = valueOf(145);
    s.n2dThr = valueOf(146);
    // Hour and minute are separate values, joined into minutes of the day: 18 and 30 become 1110.
    s.nightStart = valueOf(149) * 60 + valueOf(150);
    s.dayStart = valueOf(151) * 60 + valueOf(152);
    s.irOn = valueOf(160);
    s.irMode = valueOf(161);
    // Automatic and manual strengths alternate, so near takes 162 and 163, middle 164 and 165, far
    // 166 and 167. The index must match the order of Depth, which lightScene uses to pick one.
    for (int i = 0; i < 3; ++i) {
        s.irAuto[i] = valueOf(162 + 2 * i);
        s.irManual[i] = valueOf(163 + 2 * i);
    }
    s.nr2dOn = valueOf(2304);
    s.nr2dMode = valueOf(2305);
    s.nr2dAuto = valueOf(2306);
    s.nr2dManual = valueOf(2307);
    s.nr3dOn = valueOf(2308);
    s.nr3dMode = valueOf(2309);
    s.nr3dAuto = valueOf(2312);
    s.nr3dManual = valueOf(2313);
    s.wdrMode = valueOf(2368);
    s.wdrLevel = valueOf(2369);
    s.hlcOn = valueOf(112);
    s.hlcLevel = valueOf(113);
    s.blcOn = valueOf(128);
    s.blcArea = valueOf(129);
    s.blcLevel = valueOf(130);
    s.shakeOn = valueOf(2416);
    s.shakeLevel = valueOf(2417);
    s.defogOn = valueOf(2400);
    s.defogLevel = valueOf(2401);
    s.mirror = valueOf(2384);
    s.corridor = valueOf(2385);
    s.offsetH = valueOf(2436);
    s.offsetV = valueOf(2439);
    s.freeze = valueOf(2512);
    const isp_sim::Lens stLens = isp_sim::lens();
    // Lens positions stay unsigned, so code that subtracts them must convert first, as viewOf does
    // with double; otherwise a position below the minimum would wrap to a huge number.
    s.zoom = isp_sim::value(1568);
    s.zoomMin = stLens.zoomMin;
    s.zoomMax = stLens.zoomMax;
    s.focus = isp_sim::value(1552);
    return s;
}

}  // namespace isp_picture
