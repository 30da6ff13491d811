/*
 * Puts the RTSP server together from the root's users, the owner's frames and the given streams,
 * and builds the address that players open.
 */
#include "RtspServe.h"

#include <stdio.h>

#include "LiveUsers.h"
#include "OnvifUsers.h"
#include "RtspFramePictures.h"

namespace media {

bool serveStreams(const std::string& p_strRoot, sensorctl::media::FrameSource& p_objFrames,
                  std::vector<RtspStream> p_vecStreams, const RtspOptions& p_stOptions,
                  ServedStreams& p_stServed, std::string& p_strError) {
    // Must come before start(), because GStreamer reads GST_REGISTRY when it initialises.
    pointGstRegistry();
    // A file that does not read lets nobody in; each connection then asks the
    // file as it stands, read again only once it changed.
    onvif::Users mapUsers;
    std::string strUsersError;
    if (!onvif::loadUsers(p_strRoot, mapUsers, strUsersError))
        fprintf(stderr, "sensorctl serve: RTSP: %s\n", strUsersError.c_str());
    // Taken now, since the map is moved away on the next line.
    const bool bNoUsers = mapUsers.empty();
    auto pUsers = std::make_shared<onvif::LiveUsers>(p_strRoot, std::move(mapUsers));
    // The server keeps a reference to these pictures, so they are made first; ServedStreams
    // declares them first too, and so destroys the server before them.
    p_stServed.pictures = std::make_unique<RtspFramePictures>(p_objFrames);
    p_stServed.server = std::make_unique<RtspServer>(*p_stServed.pictures, std::move(p_vecStreams),
                                                     [pUsers] { return pUsers->current(); });
    if (!p_stServed.server->start(p_stOptions, p_strError)) {
        p_strError = "RTSP: " + p_strError;
        return false;
    }
    if (bNoUsers)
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
