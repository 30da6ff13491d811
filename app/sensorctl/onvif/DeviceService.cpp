// The Device and Media services: enough for a client to find the Imaging
// service and the one video source it works on, and its snapshot. Nothing is
// streamed over RTP.
#include <time.h>

#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

const char* const kVideoSourceToken = "video_source_1";
const char* const kProfileToken = "profile_1";

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void addDateTime(pugi::xml_node p_parent, const char* p_szName, int64_t p_nEpoch) {
    const time_t nTime = (time_t)p_nEpoch;
    struct tm stTm = {};
    gmtime_r(&nTime, &stTm);
    pugi::xml_node dateTime = p_parent.append_child(p_szName);
    pugi::xml_node time = dateTime.append_child("tt:Time");
    addText(time, "tt:Hour", std::to_string(stTm.tm_hour));
    addText(time, "tt:Minute", std::to_string(stTm.tm_min));
    addText(time, "tt:Second", std::to_string(stTm.tm_sec));
    pugi::xml_node date = dateTime.append_child("tt:Date");
    addText(date, "tt:Year", std::to_string(stTm.tm_year + 1900));
    addText(date, "tt:Month", std::to_string(stTm.tm_mon + 1));
    addText(date, "tt:Day", std::to_string(stTm.tm_mday));
}

std::optional<SoapFault> getSystemDateAndTime(OnvifContext& p_ctx, pugi::xml_node,
                                              pugi::xml_node p_body) {
    pugi::xml_node time = p_body.append_child("tds:GetSystemDateAndTimeResponse")
                              .append_child("tds:SystemDateAndTime");
    addText(time, "tt:DateTimeType", "Manual");
    addText(time, "tt:DaylightSavings", "false");
    addText(time.append_child("tt:TimeZone"), "tt:TZ", "UTC0");
    addDateTime(time, "tt:UTCDateTime", p_ctx.now);
    addDateTime(time, "tt:LocalDateTime", p_ctx.now);
    return {};
}

std::optional<SoapFault> getDeviceInformation(OnvifContext& p_ctx, pugi::xml_node,
                                              pugi::xml_node p_body) {
    sensorctl::Session& objSession = p_ctx.session;
    std::string strVersion;
    if (!objSession.controller().getCameraVerInf(strVersion)) strVersion = "unknown";
    pugi::xml_node info = p_body.append_child("tds:GetDeviceInformationResponse");
    addText(info, "tds:Manufacturer", "sensorctl");
    addText(info, "tds:Model",
            objSession.device() == sensorctl::Device::Dome ? "simulated dome" : "simulated camera");
    addText(info, "tds:FirmwareVersion", strVersion);
    addText(info, "tds:SerialNumber", "SIM-0001");
    addText(info, "tds:HardwareId", "module " + std::to_string(objSession.module().getModuleId()));
    return {};
}

std::optional<SoapFault> getCapabilities(OnvifContext& p_ctx, pugi::xml_node,
                                         pugi::xml_node p_body) {
    pugi::xml_node caps =
        p_body.append_child("tds:GetCapabilitiesResponse").append_child("tds:Capabilities");
    addText(caps.append_child("tt:Device"), "tt:XAddr", p_ctx.address + "/onvif/device_service");
    addText(caps.append_child("tt:Imaging"), "tt:XAddr", p_ctx.address + "/onvif/imaging_service");
    pugi::xml_node media = caps.append_child("tt:Media");
    addText(media, "tt:XAddr", p_ctx.address + "/onvif/media_service");
    pugi::xml_node streaming = media.append_child("tt:StreamingCapabilities");
    addText(streaming, "tt:RTPMulticast", "false");
    addText(streaming, "tt:RTP_TCP", "false");
    addText(streaming, "tt:RTP_RTSP_TCP", "false");
    return {};
}

std::optional<SoapFault> getServices(OnvifContext& p_ctx, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node list = p_body.append_child("tds:GetServicesResponse");
    for (const Service& stService : services()) {
        pugi::xml_node service = list.append_child("tds:Service");
        addText(service, "tds:Namespace", stService.ns);
        addText(service, "tds:XAddr", p_ctx.address + stService.path);
        pugi::xml_node version = service.append_child("tds:Version");
        addText(version, "tt:Major", "2");
        addText(version, "tt:Minor", "0");
    }
    return {};
}

void addSourceConfiguration(pugi::xml_node p_node) {
    p_node.append_attribute("token") = "video_source_config_1";
    addText(p_node, "tt:Name", "video source");
    addText(p_node, "tt:UseCount", "1");
    addText(p_node, "tt:SourceToken", kVideoSourceToken);
    pugi::xml_node bounds = p_node.append_child("tt:Bounds");
    bounds.append_attribute("x") = 0;
    bounds.append_attribute("y") = 0;
    bounds.append_attribute("width") = kWidth;
    bounds.append_attribute("height") = kHeight;
}

// Clients pick a profile by its encoder: one is described, none streams.
void addEncoderConfiguration(pugi::xml_node p_node) {
    p_node.append_attribute("token") = "video_encoder_config_1";
    addText(p_node, "tt:Name", "main stream");
    addText(p_node, "tt:UseCount", "1");
    addText(p_node, "tt:Encoding", "H264");
    pugi::xml_node resolution = p_node.append_child("tt:Resolution");
    addText(resolution, "tt:Width", std::to_string(kWidth));
    addText(resolution, "tt:Height", std::to_string(kHeight));
    addText(p_node, "tt:Quality", "5");
    pugi::xml_node multicast = p_node.append_child("tt:Multicast");
    pugi::xml_node address = multicast.append_child("tt:Address");
    addText(address, "tt:Type", "IPv4");
    addText(address, "tt:IPv4Address", "0.0.0.0");
    addText(multicast, "tt:Port", "0");
    addText(multicast, "tt:TTL", "0");
    addText(multicast, "tt:AutoStart", "false");
    addText(p_node, "tt:SessionTimeout", "PT60S");
}

std::optional<SoapFault> getProfiles(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node profile =
        p_body.append_child("trt:GetProfilesResponse").append_child("trt:Profiles");
    profile.append_attribute("token") = kProfileToken;
    profile.append_attribute("fixed") = "true";
    addText(profile, "tt:Name", "main");
    addSourceConfiguration(profile.append_child("tt:VideoSourceConfiguration"));
    addEncoderConfiguration(profile.append_child("tt:VideoEncoderConfiguration"));
    return {};
}

std::optional<SoapFault> getVideoSources(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node source =
        p_body.append_child("trt:GetVideoSourcesResponse").append_child("trt:VideoSources");
    source.append_attribute("token") = kVideoSourceToken;
    addText(source, "tt:Framerate", "25");
    pugi::xml_node resolution = source.append_child("tt:Resolution");
    addText(resolution, "tt:Width", std::to_string(kWidth));
    addText(resolution, "tt:Height", std::to_string(kHeight));
    return {};
}

std::optional<SoapFault> getVideoSourceConfigurations(OnvifContext&, pugi::xml_node,
                                                      pugi::xml_node p_body) {
    addSourceConfiguration(p_body.append_child("trt:GetVideoSourceConfigurationsResponse")
                               .append_child("trt:Configurations"));
    return {};
}

// The web server's snapshot, at the address the client reached us by.
std::optional<SoapFault> getSnapshotUri(OnvifContext& p_ctx, pugi::xml_node p_request,
                                        pugi::xml_node p_body) {
    const std::string strToken = childNs(p_request, kMediaNs, "ProfileToken").text().get();
    if (strToken != kProfileToken)
        return senderFault("ter:InvalidArgVal", "ter:NoProfile",
                           "no profile \"" + strToken + "\"; this camera has " + kProfileToken);
    pugi::xml_node uri =
        p_body.append_child("trt:GetSnapshotUriResponse").append_child("trt:MediaUri");
    addText(uri, "tt:Uri", p_ctx.address + "/api/snapshot.jpg");
    addText(uri, "tt:InvalidAfterConnect", "false");
    addText(uri, "tt:InvalidAfterReboot", "false");
    addText(uri, "tt:Timeout", "PT0S");
    return {};
}

std::optional<SoapFault> getMediaCapabilities(OnvifContext&, pugi::xml_node,
                                              pugi::xml_node p_body) {
    pugi::xml_node caps =
        p_body.append_child("trt:GetServiceCapabilitiesResponse").append_child("trt:Capabilities");
    caps.append_attribute("SnapshotUri") = "true";
    caps.append_attribute("Rotation") = "false";
    caps.append_child("trt:ProfileCapabilities").append_attribute("MaximumNumberOfProfiles") = 1;
    pugi::xml_node streaming = caps.append_child("trt:StreamingCapabilities");
    streaming.append_attribute("RTPMulticast") = "false";
    streaming.append_attribute("RTP_TCP") = "false";
    streaming.append_attribute("RTP_RTSP_TCP") = "false";
    return {};
}

}  // namespace

const std::vector<Operation>& deviceOperations() {
    static const std::vector<Operation> kOps = {
        {"GetSystemDateAndTime", true, getSystemDateAndTime},
        {"GetDeviceInformation", false, getDeviceInformation},
        {"GetCapabilities", false, getCapabilities},
        {"GetServices", false, getServices},
    };
    return kOps;
}

const std::vector<Operation>& mediaOperations() {
    static const std::vector<Operation> kOps = {
        {"GetProfiles", false, getProfiles},
        {"GetVideoSources", false, getVideoSources},
        {"GetVideoSourceConfigurations", false, getVideoSourceConfigurations},
        {"GetSnapshotUri", false, getSnapshotUri},
        {"GetServiceCapabilities", false, getMediaCapabilities},
    };
    return kOps;
}

}  // namespace onvif
