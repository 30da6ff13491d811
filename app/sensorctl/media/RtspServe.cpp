#include "RtspServe.h"

#include <stdio.h>
#include <time.h>

#include "OnvifUsers.h"
#include "RtspFramePictures.h"
#include "isp_scene_file.h"

namespace media {

namespace {

// The machine's: the session's simulated clock is not for the rendering threads to read.
double timeOfDay() {
    const time_t nNow = time(nullptr);
    struct tm stLocal;
    localtime_r(&nNow, &stLocal);
    return stLocal.tm_hour * 3600.0 + stLocal.tm_min * 60.0 + stLocal.tm_sec;
}

// A file that does not read lets nobody in, and says why at each connection.
onvif::Users rootUsers(const std::string& p_strRoot) {
    onvif::Users mapUsers;
    std::string strError;
    if (!onvif::loadUsers(p_strRoot, mapUsers, strError))
        fprintf(stderr, "sensorctl serve: RTSP: %s\n", strError.c_str());
    return mapUsers;
}

}  // namespace

bool serveStreams(const std::string& p_strRoot, const RtspOptions& p_stOptions,
                  ServedStreams& p_stServed, std::string& p_strError) {
    auto pScene = std::make_shared<isp_picture::Scene>();
    if (!isp_picture::loadSceneFile(p_strRoot + "/sim/scene.xml", *pScene, p_strError)) {
        p_strError = "RTSP: " + p_strError;
        return false;
    }
    pointGstRegistry();
    p_stServed.frames = std::make_unique<sensorctl::media::FrameSource>(pScene, timeOfDay);
    p_stServed.pictures = std::make_unique<RtspFramePictures>(*p_stServed.frames);
    p_stServed.server = std::make_unique<RtspServer>(*p_stServed.pictures, defaultStreams(),
                                                     [p_strRoot] { return rootUsers(p_strRoot); });
    if (!p_stServed.server->start(p_stOptions, p_strError)) {
        p_strError = "RTSP: " + p_strError;
        return false;
    }
    if (rootUsers(p_strRoot).empty())
        fprintf(stderr,
                "sensorctl serve: RTSP: no user can play the streams yet "
                "(sensorctl user NAME adds one)\n");
    return true;
}

std::string rtspBase(const std::string& p_strAddress, int p_nPort) {
    const bool bV6 = p_strAddress.find(':') != std::string::npos;
    return "rtsp://" + (bV6 ? "[" + p_strAddress + "]" : p_strAddress) + ":" +
           std::to_string(p_nPort) + "/";
}

}  // namespace media
