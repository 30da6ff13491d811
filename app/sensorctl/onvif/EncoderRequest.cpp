/*
 * Lays a client's encoder configuration over a stream's current settings and checks the result.
 * Numbers are written straight into the stream through a table of paths and references, the
 * profile is translated to the encoder's name, and outsideOptions then judges the merged stream.
 * After a fault the stream may already hold part of the request, so the caller must not apply it.
 */
#include "EncoderRequest.h"

#include <math.h>

#include "EncoderOptions.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

// An xs:int of the configuration at the path of tt: elements below it, where it is given:
// false for one that is given and is not a whole number.
bool readInt(pugi::xml_node p_node, std::initializer_list<const char*> p_path, int& p_nValue) {
    // An element missing from the path leaves p_nValue as it was, which is how a partial request
    // keeps the current settings.
    for (const char* szName : p_path) p_node = childNs(p_node, kSchemaNs, szName);
    if (!p_node) return true;
    double dValue = 0;
    // The bound of 1e9 keeps the cast within int; 25.5 fails the floor test, and so does a NaN.
    if (!readFloat(p_node, dValue) || dValue != floor(dValue) || fabs(dValue) > 1e9) return false;
    p_nValue = (int)dValue;
    return true;
}

SoapFault cannotSet(const std::string& p_strReason) {
    return senderFault("ter:InvalidArgVal", "ter:ConfigModify", p_strReason);
}

}  // namespace

std::optional<SoapFault> readEncoderRequest(pugi::xml_node p_config, media::RtspStream& p_stNow) {
    const pugi::xml_node encoding = childNs(p_config, kSchemaNs, "Encoding");
    if (encoding && std::string(encoding.text().get()) != "H264")
        return cannotSet(std::string("the encoding \"") + encoding.text().get() +
                         "\" is not offered; H264 is");
    // Both start at the one value accepted below, so a request that leaves them out passes.
    int nQuality = kEncoderQuality, nInterval = 1;
    const struct {
        std::initializer_list<const char*> path;
        int& value;
    } kNumbers[] = {
        {{"Resolution", "Width"}, p_stNow.width},
        {{"Resolution", "Height"}, p_stNow.height},
        {{"Quality"}, nQuality},
        {{"RateControl", "FrameRateLimit"}, p_stNow.fps},
        {{"RateControl", "EncodingInterval"}, nInterval},
        {{"RateControl", "BitrateLimit"}, p_stNow.bitrateKbps},
        {{"H264", "GovLength"}, p_stNow.gop},
    };
    // The last name of the path goes into the fault, for example "the FrameRateLimit is not a
    // whole number".
    for (const auto& stNumber : kNumbers)
        if (!readInt(p_config, stNumber.path, stNumber.value))
            return cannotSet(std::string("the ") + *(stNumber.path.end() - 1) +
                             " is not a whole number");
    if (nQuality != kEncoderQuality)
        return cannotSet("the quality is not " + std::to_string(kEncoderQuality) +
                         ", the one this encoder offers");
    if (nInterval != 1) return cannotSet("the encoding interval is not 1");
    const pugi::xml_node profile =
        childNs(childNs(p_config, kSchemaNs, "H264"), kSchemaNs, "H264Profile");
    if (profile) {
        p_stNow.profile = encoderProfile(profile.text().get());
        if (p_stNow.profile.empty())
            return cannotSet(std::string("the H.264 profile \"") + profile.text().get() +
                             "\" is not offered");
    }
    // Checked after merging, so values the client left out are tested along with those it sent.
    const std::string strWhy = outsideOptions(p_stNow);
    if (!strWhy.empty()) return cannotSet(strWhy);
    return {};
}

}  // namespace onvif
