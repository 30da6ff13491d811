// The camera's two streams and how each is encoded.
#ifndef MEDIA_RTSPSTREAMS_H
#define MEDIA_RTSPSTREAMS_H

#include <string>
#include <vector>

namespace media {

struct RtspStream {
    std::string name;  // its path: rtsp://host:port/NAME
    int width;
    int height;
    int fps;
    int bitrateKbps;
    int gop;              // frames from one key frame to the next
    std::string profile;  // "baseline", "main" or "high"
};

// A session that has not been heard of for this long ends.
constexpr int kSessionTimeoutSeconds = 20;

// The main stream (1280x720 at 25 fps) and the sub stream (640x360 at 10 fps).
std::vector<RtspStream> defaultStreams();

// Empty when p_stStream can be encoded, else why not.
std::string checkStream(const RtspStream& p_stStream);

}  // namespace media

#endif
