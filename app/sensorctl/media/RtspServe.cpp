#include "RtspServe.h"

#include <stdio.h>

#include "OnvifUsers.h"
#include "RtspFramePictures.h"

namespace media {

namespace {

// A file that does not read lets nobody in, and says why at each connection.
onvif::Users rootUsers(const std::string& p_strRoot) {
    onvif::Users mapUsers;
    std::string strError;
    if (!onvif::loadUsers(p_strRoot, mapUsers, strError))
        fprintf(stderr, "sensorctl serve: RTSP: %s\n", strError.c_str());
    return mapUsers;
}

}  // namespace

bool serveStreams(const std::string& p_strRoot, sensorctl::media::FrameSource& p_objFrames,
                  std::vector<RtspStream> p_vecStreams, const RtspOptions& p_stOptions,
                  ServedStreams& p_stServed, std::string& p_strError) {
    pointGstRegistry();
    p_stServed.pictures = std::make_unique<RtspFramePictures>(p_objFrames);
    p_stServed.server = std::make_unique<RtspServer>(*p_stServed.pictures, std::move(p_vecStreams),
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
