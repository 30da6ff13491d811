// The sample camera with instant waits, after one init and uinit: a later
// init finds its scheme files, and the process's one-time blocks are there.
#ifndef WARMCAMERA_H
#define WARMCAMERA_H

#include "DeviceRoot.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "host_sim.h"
#include "isp_sim.h"

struct WarmCamera {
    DeviceRoot root{DeviceRoot::Sample};
    ISensorController ctrl;

    WarmCamera() {
        host_sim::reset();
        host_sim::setTimeScale(0);
        isp_sim::reset();
        ctrl.init(sampleModule());
        ctrl.uinit();
    }
};

#endif
