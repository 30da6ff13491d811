// The Media service: the one profile, its video source and the H.264 encoder
// configuration that its stream will have, and the web server's snapshot.
// Nothing is streamed yet, so the stream's URI is refused until one is served.
#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

const char* const kSourceConfigToken = "video_source_config_1";
const char* const kEncoderConfigToken = "video_encoder_config_1";
constexpr int kWidth = 1280, kHeight = 720, kFrameRate = 25;
constexpr int kBitrate = 4096, kGovLength = 50;  // kbit/s; two seconds between key frames

void addSourceConfiguration(pugi::xml_node p_node) {
    p_node.append_attribute("token") = kSourceConfigToken;
    addText(p_node, "tt:Name", "video source");
    addText(p_node, "tt:UseCount", "1");
    addText(p_node, "tt:SourceToken", kVideoSourceToken);
    pugi::xml_node bounds = p_node.append_child("tt:Bounds");
    bounds.append_attribute("x") = 0;
    bounds.append_attribute("y") = 0;
    bounds.append_attribute("width") = kWidth;
    bounds.append_attribute("height") = kHeight;
}

void addResolution(pugi::xml_node p_parent, const char* p_szName) {
    pugi::xml_node resolution = p_parent.append_child(p_szName);
    addText(resolution, "tt:Width", std::to_string(kWidth));
    addText(resolution, "tt:Height", std::to_string(kHeight));
}

// Clients read RateControl and H264 without looking first: both are always there.
void addEncoderConfiguration(pugi::xml_node p_node) {
    p_node.append_attribute("token") = kEncoderConfigToken;
    addText(p_node, "tt:Name", "main stream");
    addText(p_node, "tt:UseCount", "1");
    addText(p_node, "tt:Encoding", "H264");
    addResolution(p_node, "tt:Resolution");
    addText(p_node, "tt:Quality", "5");
    pugi::xml_node rate = p_node.append_child("tt:RateControl");
    addText(rate, "tt:FrameRateLimit", std::to_string(kFrameRate));
    addText(rate, "tt:EncodingInterval", "1");
    addText(rate, "tt:BitrateLimit", std::to_string(kBitrate));
    pugi::xml_node h264 = p_node.append_child("tt:H264");
    addText(h264, "tt:GovLength", std::to_string(kGovLength));
    addText(h264, "tt:H264Profile", "Main");
    pugi::xml_node multicast = p_node.append_child("tt:Multicast");
    pugi::xml_node address = multicast.append_child("tt:Address");
    addText(address, "tt:Type", "IPv4");
    addText(address, "tt:IPv4Address", "0.0.0.0");
    addText(multicast, "tt:Port", "0");
    addText(multicast, "tt:TTL", "0");
    addText(multicast, "tt:AutoStart", "false");
    addText(p_node, "tt:SessionTimeout", "PT60S");
}

void addProfile(pugi::xml_node p_node) {
    p_node.append_attribute("token") = kProfileToken;
    p_node.append_attribute("fixed") = "true";
    addText(p_node, "tt:Name", "main");
    addSourceConfiguration(p_node.append_child("tt:VideoSourceConfiguration"));
    addEncoderConfiguration(p_node.append_child("tt:VideoEncoderConfiguration"));
}

// A token element of the request that must name p_szToken when it is given
// (p_bRequired: when it must be given).
std::optional<SoapFault> checkToken(pugi::xml_node p_request, const char* p_szElement,
                                    const char* p_szToken, const char* p_szFault,
                                    bool p_bRequired) {
    pugi::xml_node node = childNs(p_request, kMediaNs, p_szElement);
    if (!node && !p_bRequired) return {};
    const std::string strToken = node.text().get();
    if (strToken == p_szToken) return {};
    return senderFault(
        "ter:InvalidArgVal", p_szFault,
        std::string("no ") + p_szElement + " \"" + strToken + "\"; this camera has " + p_szToken);
}

std::optional<SoapFault> getProfiles(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    addProfile(p_body.append_child("trt:GetProfilesResponse").append_child("trt:Profiles"));
    return {};
}

std::optional<SoapFault> getProfile(OnvifContext&, pugi::xml_node p_request,
                                    pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault =
            checkToken(p_request, "ProfileToken", kProfileToken, "ter:NoProfile", true))
        return optFault;
    addProfile(p_body.append_child("trt:GetProfileResponse").append_child("trt:Profile"));
    return {};
}

std::optional<SoapFault> getVideoSources(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node source =
        p_body.append_child("trt:GetVideoSourcesResponse").append_child("trt:VideoSources");
    source.append_attribute("token") = kVideoSourceToken;
    addText(source, "tt:Framerate", std::to_string(kFrameRate));
    addResolution(source, "tt:Resolution");
    return {};
}

std::optional<SoapFault> getVideoSourceConfigurations(OnvifContext&, pugi::xml_node,
                                                      pugi::xml_node p_body) {
    addSourceConfiguration(p_body.append_child("trt:GetVideoSourceConfigurationsResponse")
                               .append_child("trt:Configurations"));
    return {};
}

std::optional<SoapFault> getVideoEncoderConfigurations(OnvifContext&, pugi::xml_node,
                                                       pugi::xml_node p_body) {
    addEncoderConfiguration(p_body.append_child("trt:GetVideoEncoderConfigurationsResponse")
                                .append_child("trt:Configurations"));
    return {};
}

std::optional<SoapFault> getVideoEncoderConfiguration(OnvifContext&, pugi::xml_node p_request,
                                                      pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault =
            checkToken(p_request, "ConfigurationToken", kEncoderConfigToken, "ter:NoConfig", true))
        return optFault;
    addEncoderConfiguration(p_body.append_child("trt:GetVideoEncoderConfigurationResponse")
                                .append_child("trt:Configuration"));
    return {};
}

void addIntRange(pugi::xml_node p_parent, const char* p_szName, int p_nLow, int p_nHigh) {
    pugi::xml_node range = p_parent.append_child(p_szName);
    addText(range, "tt:Min", std::to_string(p_nLow));
    addText(range, "tt:Max", std::to_string(p_nHigh));
}

std::optional<SoapFault> getVideoEncoderConfigurationOptions(OnvifContext&,
                                                             pugi::xml_node p_request,
                                                             pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault =
            checkToken(p_request, "ConfigurationToken", kEncoderConfigToken, "ter:NoConfig", false))
        return optFault;
    if (std::optional<SoapFault> optFault =
            checkToken(p_request, "ProfileToken", kProfileToken, "ter:NoProfile", false))
        return optFault;
    pugi::xml_node options = p_body.append_child("trt:GetVideoEncoderConfigurationOptionsResponse")
                                 .append_child("trt:Options");
    addIntRange(options, "tt:QualityRange", 5, 5);
    pugi::xml_node h264 = options.append_child("tt:H264");
    addResolution(h264, "tt:ResolutionsAvailable");
    addIntRange(h264, "tt:GovLengthRange", kGovLength, kGovLength);
    addIntRange(h264, "tt:FrameRateRange", kFrameRate, kFrameRate);
    addIntRange(h264, "tt:EncodingIntervalRange", 1, 1);
    addText(h264, "tt:H264ProfilesSupported", "Main");
    return {};
}

std::optional<SoapFault> getServiceCapabilities(OnvifContext& p_ctx, pugi::xml_node,
                                                pugi::xml_node p_body) {
    mediaCapabilities(p_body.append_child("trt:GetServiceCapabilitiesResponse"), p_ctx.tls);
    return {};
}

std::optional<SoapFault> notServed(const char* p_szWhat) {
    return receiverFault("ter:ActionNotSupported", "",
                         std::string("this camera serves no ") + p_szWhat + " yet");
}

// The web server's snapshot, at the address the client reached us by.
std::optional<SoapFault> getSnapshotUri(OnvifContext& p_ctx, pugi::xml_node p_request,
                                        pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault =
            checkToken(p_request, "ProfileToken", kProfileToken, "ter:NoProfile", true))
        return optFault;
    pugi::xml_node uri =
        p_body.append_child("trt:GetSnapshotUriResponse").append_child("trt:MediaUri");
    addText(uri, "tt:Uri", p_ctx.address + "/api/snapshot.jpg");
    addText(uri, "tt:InvalidAfterConnect", "false");
    addText(uri, "tt:InvalidAfterReboot", "false");
    addText(uri, "tt:Timeout", "PT0S");
    return {};
}

std::optional<SoapFault> getStreamUri(OnvifContext&, pugi::xml_node, pugi::xml_node) {
    return notServed("stream");
}

}  // namespace

void mediaCapabilities(pugi::xml_node p_parent, bool) {
    pugi::xml_node caps = p_parent.append_child("trt:Capabilities");
    caps.append_attribute("SnapshotUri") = "true";
    caps.append_attribute("Rotation") = "false";
    caps.append_attribute("OSD") = "false";
    caps.append_child("trt:ProfileCapabilities").append_attribute("MaximumNumberOfProfiles") = 1;
    pugi::xml_node streaming = caps.append_child("trt:StreamingCapabilities");
    streaming.append_attribute("RTPMulticast") = "false";
    streaming.append_attribute("RTP_TCP") = "false";
    streaming.append_attribute("RTP_RTSP_TCP") = "false";
    streaming.append_attribute("NoRTSPStreaming") = "true";
}

const std::vector<Operation>& mediaOperations() {
    static const std::vector<Operation> kOps = {
        {"GetServiceCapabilities", true, getServiceCapabilities},
        {"GetProfiles", false, getProfiles},
        {"GetProfile", false, getProfile},
        {"GetVideoSources", false, getVideoSources},
        {"GetVideoSourceConfigurations", false, getVideoSourceConfigurations},
        {"GetVideoEncoderConfigurations", false, getVideoEncoderConfigurations},
        {"GetVideoEncoderConfiguration", false, getVideoEncoderConfiguration},
        {"GetVideoEncoderConfigurationOptions", false, getVideoEncoderConfigurationOptions},
        {"GetSnapshotUri", false, getSnapshotUri},
        {"GetStreamUri", false, getStreamUri},
    };
    return kOps;
}

}  // namespace onvif
