// The options of a sensorctl session on a camera root laid out from the
// sample tree, its simulated clock at noon (tests and benchmarks of the host).
#ifndef CAMERAOPTIONS_H
#define CAMERAOPTIONS_H

#include <string>

#include <vector>

#include "Session.h"
#include "host_sim.h"
#include "isp_sim.h"

inline sensorctl::SessionOptions cameraOptions(const std::string& p_strRoot) {
    sensorctl::SessionOptions stOptions;
    stOptions.root = p_strRoot;
    stOptions.dataDir = SENSOR_SAMPLE_DEVICE_DIR;
    stOptions.clock = sensorctl::ClockTime{12, 0, 0};
    return stOptions;
}

// The simulated ISP and host reset, then the session opened on cameraOptions;
// false with the reason.
inline bool openCamera(sensorctl::Session& p_objSession, const std::string& p_strRoot,
                       std::string& p_strError) {
    host_sim::reset();
    isp_sim::reset();
    std::vector<std::string> vecNotes;
    return p_objSession.open(cameraOptions(p_strRoot), vecNotes, p_strError);
}

#endif
