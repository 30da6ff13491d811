// The options of a sensorctl session on a camera root laid out from the
// sample tree, its simulated clock at noon (tests and benchmarks of the host).
#ifndef CAMERAOPTIONS_H
#define CAMERAOPTIONS_H

#include <string>

#include "Session.h"

inline sensorctl::SessionOptions cameraOptions(const std::string& p_strRoot) {
    sensorctl::SessionOptions stOptions;
    stOptions.root = p_strRoot;
    stOptions.dataDir = SENSOR_SAMPLE_DEVICE_DIR;
    stOptions.clock = sensorctl::ClockTime{12, 0, 0};
    return stOptions;
}

#endif
