// Debian's ffprobe and ffmpeg as the RTSP client: what a stream plays as, and how bright.
#ifndef TESTS_MEDIA_PROBE_H
#define TESTS_MEDIA_PROBE_H

#include <ostream>
#include <string>

struct Probed {
    std::string error;  // what ffprobe said when it played nothing
    std::string codec;
    std::string profile;
    int width = 0;
    int height = 0;
    std::string rate;  // the frame rate the stream declares, as "25/1"
    int gop = 0;       // pictures from the first key frame to the next; 0 with fewer than two
};
std::ostream& operator<<(std::ostream& p_out, const Probed& p_stProbed);

// The first p_nFrames pictures of p_strUrl over p_strTransport ("udp" or "tcp"), counted
// rather than timed, so that a loaded machine drawing fewer of them still shows the GOP.
Probed probe(const std::string& p_strUrl, const std::string& p_strTransport, int p_nFrames);

// The mean luma of one decoded picture, or -1 when none was decoded.
double meanLevel(const std::string& p_strUrl);

#endif
