// The ISP values the picture depends on, read once per frame.
#ifndef ISP_PICTURE_SETTINGS_H
#define ISP_PICTURE_SETTINGS_H

#include <stdint.h>

namespace isp_picture {

struct Settings {
    int brightness, contrast, saturation, sharpness, gamma;
    int exposeMode, meterArea, maxShutter, fixShutter, maxGain, fixGain, dcIris;
    int wbMode, redGain, blueGain, sceneChoice;
    int dnMode, dnDelay, d2nThr, n2dThr, nightStart, dayStart;  // times in minutes of the day
    int irOn, irMode, irAuto[3], irManual[3];
    int nr2dOn, nr2dMode, nr2dAuto, nr2dManual, nr3dOn, nr3dMode, nr3dAuto, nr3dManual;
    int wdrMode, wdrLevel, hlcOn, hlcLevel, blcOn, blcArea, blcLevel;
    int shakeOn, shakeLevel, defogOn, defogLevel;
    int mirror, corridor, offsetH, offsetV, freeze;
    uint32_t zoom, zoomMin, zoomMax, focus;
};

Settings readSettings();

}  // namespace isp_picture

#endif
