/*
 * Supplies the two built-in stream settings and tests a setting against fixed limits, answering
 * with the first limit it breaks or with an empty string when all hold.
 */
#include "RtspStreams.h"

namespace media {

std::vector<RtspStream> defaultStreams() {
    // The values follow the member order of RtspStream. Both streams get a key frame every 2
    // seconds: 50 frames at 25 fps for main, 20 frames at 10 fps for sub.
    return {{"main", 1280, 720, 25, 4096, 50, "high"}, {"sub", 640, 360, 10, 1024, 20, "main"}};
}

std::string checkStream(const RtspStream& p_stStream) {
    // I420 halves both sides for its chroma planes.
    if (p_stStream.width < 16 || p_stStream.width > 1920 || p_stStream.width % 2 != 0 ||
        p_stStream.height < 16 || p_stStream.height > 1080 || p_stStream.height % 2 != 0)
        return "the size " + std::to_string(p_stStream.width) + "x" +
               std::to_string(p_stStream.height) + " is not even and within 16x16..1920x1080";
    if (p_stStream.fps < 1 || p_stStream.fps > 30)
        return "the frame rate " + std::to_string(p_stStream.fps) + " is out of range 1..30";
    if (p_stStream.bitrateKbps < 64 || p_stStream.bitrateKbps > 16384)
        return "the bitrate " + std::to_string(p_stStream.bitrateKbps) +
               " kbit/s is out of range 64..16384";
    if (p_stStream.gop < 1 || p_stStream.gop > 300)
        return "the GOP length " + std::to_string(p_stStream.gop) + " is out of range 1..300";
    if (p_stStream.profile != "baseline" && p_stStream.profile != "main" &&
        p_stStream.profile != "high")
        return "the profile \"" + p_stStream.profile + "\" is not baseline, main or high";
    return "";
}

}  // namespace media
