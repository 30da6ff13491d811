// The streams of `sensorctl serve`: the main and sub stream, for the root's users.
#ifndef MEDIA_RTSPSERVE_H
#define MEDIA_RTSPSERVE_H

#include <memory>
#include <string>
#include <vector>

#include "FrameSource.h"
#include "RtspServer.h"

namespace media {

struct ServedStreams {
    std::unique_ptr<RtspPictures> pictures;
    std::unique_ptr<RtspServer> server;
};

// Serves p_vecStreams of the pictures of p_objFrames on p_stOptions' address and port to the
// users of p_strRoot. False with the reason when it cannot.
bool serveStreams(const std::string& p_strRoot, sensorctl::media::FrameSource& p_objFrames,
                  std::vector<RtspStream> p_vecStreams, const RtspOptions& p_stOptions,
                  ServedStreams& p_stServed, std::string& p_strError);

// rtsp://ADDRESS:PORT/ (an IPv6 address in brackets).
std::string rtspBase(const std::string& p_strAddress, int p_nPort);

}  // namespace media

#endif
