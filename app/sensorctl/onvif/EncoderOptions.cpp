/*
 * Holds the fixed limits of the "main" and "sub" streams, translates profile names between the
 * encoder's spelling and ONVIF's, and checks a stream's settings against both. outsideOptions
 * finds the limits by the stream's name, then tests size, numbers and profile in that order and
 * returns the first failure as text. The tables are constant statics, so the pointers and
 * references handed out stay valid.
 */
#include "EncoderOptions.h"

namespace onvif {

namespace {

// Encoder spelling first, ONVIF spelling second. Lookups match case exactly, and a profile added
// here must also go into the list in onvifProfiles.
const char* const kProfiles[][2] = {{"baseline", "Baseline"}, {"main", "Main"}, {"high", "High"}};

// Both ends count as inside: with 1..25, a value of 25 gives an empty text and 30 gives "... 30 is
// outside 1..25".
std::string outside(const char* p_szWhat, int p_nValue, Range p_stRange) {
    if (p_nValue >= p_stRange.low && p_nValue <= p_stRange.high) return "";
    return std::string(p_szWhat) + " " + std::to_string(p_nValue) + " is outside " +
           std::to_string(p_stRange.low) + ".." + std::to_string(p_stRange.high);
}

}  // namespace

const EncoderOptions* encoderOptions(const std::string& p_strStream) {
    static const EncoderOptions kMain = {
        {{1280, 720}, {1024, 576}, {960, 540}, {640, 360}}, {1, 25}, {256, 8192}, {1, 250}};
    static const EncoderOptions kSub = {
        {{640, 360}, {480, 270}, {320, 180}}, {1, 15}, {64, 2048}, {1, 150}};
    if (p_strStream == "main") return &kMain;
    if (p_strStream == "sub") return &kSub;
    return nullptr;
}

const std::vector<std::string>& onvifProfiles() {
    static const std::vector<std::string> kNames = {"Baseline", "Main", "High"};
    return kNames;
}

std::string onvifProfile(const std::string& p_strEncoderProfile) {
    for (const auto& aPair : kProfiles)
        if (p_strEncoderProfile == aPair[0]) return aPair[1];
    return "";
}

std::string encoderProfile(const std::string& p_strOnvifProfile) {
    for (const auto& aPair : kProfiles)
        if (p_strOnvifProfile == aPair[1]) return aPair[0];
    return "";
}

std::string outsideOptions(const media::RtspStream& p_stStream) {
    const EncoderOptions* pOptions = encoderOptions(p_stStream.name);
    if (!pOptions) return "there is no stream \"" + p_stStream.name + "\"";
    // Width and height must match in the same entry: 1280x576 is refused for "main" although both
    // numbers occur in its list.
    bool bSize = false;
    for (const auto& stSize : pOptions->sizes)
        bSize = bSize || (stSize.first == p_stStream.width && stSize.second == p_stStream.height);
    if (!bSize) {
        std::string strSizes;
        for (const auto& stSize : pOptions->sizes)
            strSizes += (strSizes.empty() ? "" : ", ") + std::to_string(stSize.first) + "x" +
                        std::to_string(stSize.second);
        return "the size " + std::to_string(p_stStream.width) + "x" +
               std::to_string(p_stStream.height) + " is not one of " + strSizes;
    }
    for (const std::string& strWhy :
         {outside("the frame rate limit", p_stStream.fps, pOptions->fps),
          outside("the bitrate limit", p_stStream.bitrateKbps, pOptions->bitrateKbps),
          outside("the GOP length", p_stStream.gop, pOptions->gop)})
        if (!strWhy.empty()) return strWhy;
    if (onvifProfile(p_stStream.profile).empty())
        return "the H.264 profile \"" + p_stStream.profile + "\" is not offered";
    return "";
}

}  // namespace onvif
