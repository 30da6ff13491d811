// What each stream's encoder may be set to through ONVIF: the sizes it is
// offered at (never above the source's 1280x720), and its frame rate, bitrate,
// GOP length and H.264 profiles.
#ifndef ONVIF_ENCODEROPTIONS_H
#define ONVIF_ENCODEROPTIONS_H

#include <string>
#include <utility>
#include <vector>

#include "RtspStreams.h"

namespace onvif {

// The encoder is led by its bitrate: it has one quality only.
constexpr int kEncoderQuality = 5;

struct Range {
    int low;
    int high;
};

struct EncoderOptions {
    std::vector<std::pair<int, int>> sizes;  // width, height; largest first
    Range fps;
    Range bitrateKbps;
    Range gop;
};

// The options of the stream named p_strStream ("main", "sub"); null for another name.
const EncoderOptions* encoderOptions(const std::string& p_strStream);

// The encoder's profile names as ONVIF spells them ("Baseline", "Main", "High"), and back;
// empty for a name that is not one of them.
const std::vector<std::string>& onvifProfiles();
std::string onvifProfile(const std::string& p_strEncoderProfile);
std::string encoderProfile(const std::string& p_strOnvifProfile);

// Empty when p_stStream is within its stream's options, else why not.
std::string outsideOptions(const media::RtspStream& p_stStream);

}  // namespace onvif

#endif
