// The sample camera at noon, its module started: the ISP holds its values and the scene is
// loaded for a frame source.
#ifndef NOONCAMERA_H
#define NOONCAMERA_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CameraOptions.h"
#include "DeviceRoot.h"
#include "Session.h"
#include "host_sim.h"
#include "isp_scene_file.h"
#include "isp_sim.h"

struct NoonCamera {
    DeviceRoot root;
    sensorctl::Session session;
    std::shared_ptr<isp_picture::Scene> scene = std::make_shared<isp_picture::Scene>();

    NoonCamera() {
        host_sim::reset();
        isp_sim::reset();
        std::vector<std::string> vecNotes;
        std::string strError;
        if (!session.open(cameraOptions(root.dir() + "/camera"), vecNotes, strError) ||
            !isp_picture::loadSceneFile(session.root() + "/sim/scene.xml", *scene, strError))
            fprintf(stderr, "bench: %s\n", strError.c_str());
    }
    ~NoonCamera() { session.close(); }
    static double noon() { return 12 * 3600.0; }
};

#endif
