// The Media service: the main and sub profile over the one video source, the
// H.264 encoder configuration of each stream and what it may be set to, the
// streams' RTSP addresses and the web server's snapshot.
#include <algorithm>

#include "EncoderOptions.h"
#include "EncoderRequest.h"
#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

// The one source configuration that both profiles share.
// GetGuaranteedNumberOfVideoEncoderInstances is asked with this token too, not with an encoder's.
const char* const kSourceConfigToken = "video_source_config_1";
// Describe the video source, not a stream: a stream's own size and rate come from MediaStreams and
// may differ.
constexpr int kSourceWidth = 1280, kSourceHeight = 720, kSourceRate = 25;

// Each profile with its own encoder configuration and the stream that encodes it.
struct ProfileEntry {
    const char* token;
    const char* encoderToken;
    const char* stream;
};
// The stream name does several jobs: it looks up the stream and its encoder options, names the
// profile and is the path in the RTSP address. A new row needs a name that MediaStreams and
// encoderOptions both know, and the text in noProfile has to be extended by hand.
const ProfileEntry kProfiles[] = {
    {"profile_1", "video_encoder_config_1", "main"},
    {"profile_2", "video_encoder_config_2", "sub"},
};

// The result points into the constant table, so it stays valid; null stands for an unknown token,
// an empty one included.
const ProfileEntry* profileOf(const std::string& p_strToken) {
    for (const ProfileEntry& stEntry : kProfiles)
        if (p_strToken == stEntry.token) return &stEntry;
    return nullptr;
}

const ProfileEntry* encoderOf(const std::string& p_strToken) {
    for (const ProfileEntry& stEntry : kProfiles)
        if (p_strToken == stEntry.encoderToken) return &stEntry;
    return nullptr;
}

// A missing element gives an empty string, which matches none of the tokens here, so the handlers
// answer it with their ordinary fault for an unknown token.
std::string tokenText(pugi::xml_node p_request, const char* p_szElement) {
    return childNs(p_request, kMediaNs, p_szElement).text().get();
}

SoapFault noProfile(const std::string& p_strToken) {
    return senderFault(
        "ter:InvalidArgVal", "ter:NoProfile",
        "no profile \"" + p_strToken + "\"; this camera has profile_1 and profile_2");
}

// Serves source and encoder configurations alike, so the text does not say which kind was asked
// for.
SoapFault noConfig(const std::string& p_strToken) {
    return senderFault("ter:InvalidArgVal", "ter:NoConfig",
                       "no configuration \"" + p_strToken + "\"");
}

// The caller makes the element, because its name differs: a profile calls it
// VideoSourceConfiguration, the lists call it Configurations. The use count is the number of
// profiles, each of which carries this same configuration.
void addSourceConfiguration(pugi::xml_node p_node) {
    p_node.append_attribute("token") = kSourceConfigToken;
    addText(p_node, "tt:Name", "video source");
    addText(p_node, "tt:UseCount", std::to_string(std::size(kProfiles)));
    addText(p_node, "tt:SourceToken", kVideoSourceToken);
    pugi::xml_node bounds = p_node.append_child("tt:Bounds");
    bounds.append_attribute("x") = 0;
    bounds.append_attribute("y") = 0;
    bounds.append_attribute("width") = kSourceWidth;
    bounds.append_attribute("height") = kSourceHeight;
}

void addResolution(pugi::xml_node p_parent, const char* p_szName, int p_nWidth, int p_nHeight) {
    pugi::xml_node resolution = p_parent.append_child(p_szName);
    addText(resolution, "tt:Width", std::to_string(p_nWidth));
    addText(resolution, "tt:Height", std::to_string(p_nHeight));
}

// Clients read RateControl and H264 without looking first: both are always there.
void addEncoderConfiguration(pugi::xml_node p_node, const ProfileEntry& p_stEntry,
                             const MediaStreams& p_objStreams) {
    // The lookup is not tested for null, so every stream named in kProfiles has to exist in
    // MediaStreams. The figures are read at each request, and a change made through
    // SetVideoEncoderConfiguration shows in the next reply.
    const media::RtspStream& stStream = *p_objStreams.stream(p_stEntry.stream);
    p_node.append_attribute("token") = p_stEntry.encoderToken;
    addText(p_node, "tt:Name", stStream.name + " stream");
    // One, because each encoder configuration belongs to exactly one row of kProfiles, unlike the
    // shared source configuration.
    addText(p_node, "tt:UseCount", "1");
    addText(p_node, "tt:Encoding", "H264");
    addResolution(p_node, "tt:Resolution", stStream.width, stStream.height);
    // Quality is a constant, not a property of the stream; the options give a range with the same
    // number at both ends, so a client finds nothing to turn.
    addText(p_node, "tt:Quality", std::to_string(kEncoderQuality));
    pugi::xml_node rate = p_node.append_child("tt:RateControl");
    addText(rate, "tt:FrameRateLimit", std::to_string(stStream.fps));
    // Fixed at 1 to agree with the range of 1 to 1 that addH264Options tells.
    addText(rate, "tt:EncodingInterval", "1");
    addText(rate, "tt:BitrateLimit", std::to_string(stStream.bitrateKbps));
    pugi::xml_node h264 = p_node.append_child("tt:H264");
    addText(h264, "tt:GovLength", std::to_string(stStream.gop));
    addText(h264, "tt:H264Profile", onvifProfile(stStream.profile));
    // Required even though nothing is sent to a group: no address, no port.
    pugi::xml_node multicast = p_node.append_child("tt:Multicast");
    pugi::xml_node address = multicast.append_child("tt:Address");
    addText(address, "tt:Type", "IPv4");
    addText(address, "tt:IPv4Address", "0.0.0.0");
    addText(multicast, "tt:Port", "0");
    addText(multicast, "tt:TTL", "0");
    addText(multicast, "tt:AutoStart", "false");
    // An XML duration in seconds: a timeout of 60 is written "PT60S".
    addText(p_node, "tt:SessionTimeout",
            "PT" + std::to_string(media::kSessionTimeoutSeconds) + "S");
}

void addProfile(pugi::xml_node p_node, const ProfileEntry& p_stEntry,
                const MediaStreams& p_objStreams) {
    p_node.append_attribute("token") = p_stEntry.token;
    // Marks the profile as one that cannot be deleted, in line with mediaOperations, which has no
    // operation to create or remove profiles.
    p_node.append_attribute("fixed") = "true";
    addText(p_node, "tt:Name", p_stEntry.stream);
    addSourceConfiguration(p_node.append_child("tt:VideoSourceConfiguration"));
    addEncoderConfiguration(p_node.append_child("tt:VideoEncoderConfiguration"), p_stEntry,
                            p_objStreams);
}

std::optional<SoapFault> getProfiles(OnvifContext& p_ctx, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node list = p_body.append_child("trt:GetProfilesResponse");
    // The order of kProfiles is the order of the reply, so a client that takes the first profile
    // gets the main stream.
    for (const ProfileEntry& stEntry : kProfiles)
        addProfile(list.append_child("trt:Profiles"), stEntry, p_ctx.streams);
    return {};
}

std::optional<SoapFault> getProfile(OnvifContext& p_ctx, pugi::xml_node p_request,
                                    pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ProfileToken");
    const ProfileEntry* pEntry = profileOf(strToken);
    // The token is settled before anything is added to the body, so a fault leaves the body
    // without a half-made response; the other handlers that take a token keep to the same order.
    if (!pEntry) return noProfile(strToken);
    addProfile(p_body.append_child("trt:GetProfileResponse").append_child("trt:Profile"), *pEntry,
               p_ctx.streams);
    return {};
}

std::optional<SoapFault> getVideoSources(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node source =
        p_body.append_child("trt:GetVideoSourcesResponse").append_child("trt:VideoSources");
    source.append_attribute("token") = kVideoSourceToken;
    addText(source, "tt:Framerate", std::to_string(kSourceRate));
    addResolution(source, "tt:Resolution", kSourceWidth, kSourceHeight);
    return {};
}

std::optional<SoapFault> getVideoSourceConfigurations(OnvifContext&, pugi::xml_node,
                                                      pugi::xml_node p_body) {
    addSourceConfiguration(p_body.append_child("trt:GetVideoSourceConfigurationsResponse")
                               .append_child("trt:Configurations"));
    return {};
}

std::optional<SoapFault> getVideoSourceConfiguration(OnvifContext&, pugi::xml_node p_request,
                                                     pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ConfigurationToken");
    // There is a single source configuration, so one comparison takes the place of a table lookup.
    if (strToken != kSourceConfigToken) return noConfig(strToken);
    addSourceConfiguration(p_body.append_child("trt:GetVideoSourceConfigurationResponse")
                               .append_child("trt:Configuration"));
    return {};
}

std::optional<SoapFault> getVideoEncoderConfigurations(OnvifContext& p_ctx, pugi::xml_node,
                                                       pugi::xml_node p_body) {
    pugi::xml_node list = p_body.append_child("trt:GetVideoEncoderConfigurationsResponse");
    for (const ProfileEntry& stEntry : kProfiles)
        addEncoderConfiguration(list.append_child("trt:Configurations"), stEntry, p_ctx.streams);
    return {};
}

std::optional<SoapFault> getVideoEncoderConfiguration(OnvifContext& p_ctx, pugi::xml_node p_request,
                                                      pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ConfigurationToken");
    // Looked up by the encoder's token, not the profile's: "profile_1" is refused here although it
    // names a profile.
    const ProfileEntry* pEntry = encoderOf(strToken);
    if (!pEntry) return noConfig(strToken);
    addEncoderConfiguration(p_body.append_child("trt:GetVideoEncoderConfigurationResponse")
                                .append_child("trt:Configuration"),
                            *pEntry, p_ctx.streams);
    return {};
}

// A profile's encoder can be only its own: the profiles are fixed.
std::optional<SoapFault> getCompatibleVideoEncoderConfigurations(OnvifContext& p_ctx,
                                                                 pugi::xml_node p_request,
                                                                 pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ProfileToken");
    const ProfileEntry* pEntry = profileOf(strToken);
    if (!pEntry) return noProfile(strToken);
    addEncoderConfiguration(
        p_body.append_child("trt:GetCompatibleVideoEncoderConfigurationsResponse")
            .append_child("trt:Configurations"),
        *pEntry, p_ctx.streams);
    return {};
}

void addIntRange(pugi::xml_node p_parent, const char* p_szName, Range p_stRange) {
    pugi::xml_node range = p_parent.append_child(p_szName);
    addText(range, "tt:Min", std::to_string(p_stRange.low));
    addText(range, "tt:Max", std::to_string(p_stRange.high));
}

// Called twice for one reply, for the plain H264 element and for the one in the extension, so what
// is added here appears in both. Each size and each H.264 profile is an element of its own under a
// repeated name.
void addH264Options(pugi::xml_node p_h264, const EncoderOptions& p_stOptions) {
    for (const auto& stSize : p_stOptions.sizes)
        addResolution(p_h264, "tt:ResolutionsAvailable", stSize.first, stSize.second);
    addIntRange(p_h264, "tt:GovLengthRange", p_stOptions.gop);
    addIntRange(p_h264, "tt:FrameRateRange", p_stOptions.fps);
    addIntRange(p_h264, "tt:EncodingIntervalRange", {1, 1});
    for (const std::string& strProfile : onvifProfiles())
        addText(p_h264, "tt:H264ProfilesSupported", strProfile);
}

// Asked of one configuration or profile, its stream's options; of neither, what any stream
// may be set to.
EncoderOptions optionsAsked(const std::vector<const ProfileEntry*>& p_vecEntries) {
    // Starts from a copy of the first entry's options and widens it by the others, so the list
    // must not be empty. Each stream's options are used without a test for null, which again asks
    // that encoderOptions know every name in kProfiles.
    EncoderOptions stAll = *encoderOptions(p_vecEntries.front()->stream);
    for (const ProfileEntry* pEntry : p_vecEntries) {
        if (pEntry == p_vecEntries.front()) continue;
        const EncoderOptions& stOne = *encoderOptions(pEntry->stream);
        // A size both streams take is listed once; a new one goes to the end, so the first
        // stream's sizes keep their place at the front.
        for (const auto& stSize : stOne.sizes)
            if (std::find(stAll.sizes.begin(), stAll.sizes.end(), stSize) == stAll.sizes.end())
                stAll.sizes.push_back(stSize);
        // Each pair holds the range to widen and the other stream's range. Rates of 5 to 25 and 1
        // to 15 become 1 to 25. The result covers each stream but may be wider than either, so a
        // value inside it can still be refused for the stream it is set on.
        for (auto [pAll, stRange] : {std::pair<Range*, Range>{&stAll.fps, stOne.fps},
                                     {&stAll.bitrateKbps, stOne.bitrateKbps},
                                     {&stAll.gop, stOne.gop}})
            *pAll = {std::min(pAll->low, stRange.low), std::max(pAll->high, stRange.high)};
    }
    return stAll;
}

std::optional<SoapFault> getVideoEncoderConfigurationOptions(OnvifContext&,
                                                             pugi::xml_node p_request,
                                                             pugi::xml_node p_body) {
    std::vector<const ProfileEntry*> vecEntries;
    // The element being there is what counts: one with an empty token is a fault, not the same as
    // none.
    if (pugi::xml_node config = childNs(p_request, kMediaNs, "ConfigurationToken")) {
        const ProfileEntry* pEntry = encoderOf(config.text().get());
        if (!pEntry) return noConfig(config.text().get());
        vecEntries.push_back(pEntry);
    }
    // Checked even when a configuration was given, so an unknown profile is always a fault. If
    // both are known the configuration decides, and the two are not compared.
    if (pugi::xml_node profile = childNs(p_request, kMediaNs, "ProfileToken")) {
        const ProfileEntry* pEntry = profileOf(profile.text().get());
        if (!pEntry) return noProfile(profile.text().get());
        if (vecEntries.empty()) vecEntries.push_back(pEntry);
    }
    // Neither token was given. This also ensures that optionsAsked gets at least one entry.
    if (vecEntries.empty())
        for (const ProfileEntry& stEntry : kProfiles) vecEntries.push_back(&stEntry);
    const EncoderOptions stOptions = optionsAsked(vecEntries);
    pugi::xml_node options = p_body.append_child("trt:GetVideoEncoderConfigurationOptionsResponse")
                                 .append_child("trt:Options");
    // Both ends are the same constant that addEncoderConfiguration reports as the quality.
    addIntRange(options, "tt:QualityRange", {kEncoderQuality, kEncoderQuality});
    addH264Options(options.append_child("tt:H264"), stOptions);
    // The bitrate range is told only where the later schema gave it a place.
    pugi::xml_node h264 = options.append_child("tt:Extension").append_child("tt:H264");
    // The extension repeats the whole set before adding the bitrate, so a client that reads the
    // extension alone has all of the options.
    addH264Options(h264, stOptions);
    addIntRange(h264, "tt:BitrateRange", stOptions.bitrateKbps);
    return {};
}

std::optional<SoapFault> getGuaranteedNumberOfVideoEncoderInstances(OnvifContext&,
                                                                    pugi::xml_node p_request,
                                                                    pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ConfigurationToken");
    // Asked with the video source configuration's token, so an encoder's token is refused.
    if (strToken != kSourceConfigToken) return noConfig(strToken);
    pugi::xml_node answer =
        p_body.append_child("trt:GetGuaranteedNumberOfVideoEncoderInstancesResponse");
    // Both numbers are the count of profiles: each has an encoder of its own, and H.264 is the
    // only encoding told.
    addText(answer, "trt:TotalNumber", std::to_string(std::size(kProfiles)));
    addText(answer, "trt:H264", std::to_string(std::size(kProfiles)));
    return {};
}

// Always kept in the root: ForcePersistence is obsolete and taken as true, whatever it says.
std::optional<SoapFault> setVideoEncoderConfiguration(OnvifContext& p_ctx, pugi::xml_node p_request,
                                                      pugi::xml_node p_body) {
    // Without a Configuration element the node is null and its token empty, so the request ends in
    // the fault for an unknown configuration.
    const pugi::xml_node config = childNs(p_request, kMediaNs, "Configuration");
    const std::string strToken = config.attribute("token").value();
    const ProfileEntry* pEntry = encoderOf(strToken);
    if (!pEntry) return noConfig(strToken);
    // A copy of the stream as it is now. readEncoderRequest works on the copy, so a refused
    // request leaves the running stream as it was; only the call to set hands the new values over.
    media::RtspStream stStream = *p_ctx.streams.stream(pEntry->stream);
    if (std::optional<SoapFault> optFault = readEncoderRequest(config, stStream)) return optFault;
    std::string strError;
    // By now the request has been accepted as valid, so a failure here is reported as the
    // receiver's, with the reason that set gave.
    if (!p_ctx.streams.set(stStream, strError)) return receiverFault("ter:Action", "", strError);
    p_body.append_child("trt:SetVideoEncoderConfigurationResponse");
    return {};
}

std::optional<SoapFault> getServiceCapabilities(OnvifContext& p_ctx, pugi::xml_node,
                                                pugi::xml_node p_body) {
    mediaCapabilities(p_body.append_child("trt:GetServiceCapabilitiesResponse"), p_ctx);
    return {};
}

// Shared by snapshot and stream addresses. The two false flags and the zero timeout together tell
// the client that the address does not run out and may be kept.
void addMediaUri(pugi::xml_node p_parent, const std::string& p_strUri) {
    pugi::xml_node uri = p_parent.append_child("trt:MediaUri");
    addText(uri, "tt:Uri", p_strUri);
    addText(uri, "tt:InvalidAfterConnect", "false");
    addText(uri, "tt:InvalidAfterReboot", "false");
    addText(uri, "tt:Timeout", "PT0S");
}

// The web server's snapshot, at the address the client reached us by: the one picture
// both profiles show.
std::optional<SoapFault> getSnapshotUri(OnvifContext& p_ctx, pugi::xml_node p_request,
                                        pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ProfileToken");
    // The profile is checked although it does not alter the answer, so that an unknown token is a
    // fault here as in the other operations.
    if (!profileOf(strToken)) return noProfile(strToken);
    // The context's address already holds the scheme and the port, so the path is simply added to
    // it.
    addMediaUri(p_body.append_child("trt:GetSnapshotUriResponse"),
                p_ctx.address + "/api/snapshot.jpg");
    return {};
}

// "http://host:port" as the client reached us: the host, brackets and all.
std::string hostOf(const std::string& p_strAddress) {
    // The address must hold "://", as the cut is counted from there. After the scheme,
    // "camera:8080" gives "camera", and a host without a port comes back whole.
    const std::string strHost = p_strAddress.substr(p_strAddress.find("://") + 3);
    // An IPv6 host has colons of its own, so it is cut after the closing bracket; cutting at the
    // first colon would leave only a piece of it. The brackets stay, since the RTSP address needs
    // them as well.
    if (strHost[0] == '[') return strHost.substr(0, strHost.find(']') + 1);
    return strHost.substr(0, strHost.find(':'));
}

// RTP over UDP or interleaved on the RTSP connection, which the client picks as it sets up;
// the same URI serves both. Neither a group nor a tunnel over HTTP is served.
std::optional<SoapFault> getStreamUri(OnvifContext& p_ctx, pugi::xml_node p_request,
                                      pugi::xml_node p_body) {
    const std::string strToken = tokenText(p_request, "ProfileToken");
    const ProfileEntry* pEntry = profileOf(strToken);
    if (!pEntry) return noProfile(strToken);
    // Port 0 stands for streams that are not served. This is tested before the transport, so the
    // client learns the real reason instead of being sent to try another protocol.
    if (p_ctx.streams.port() == 0)
        return receiverFault("ter:ActionNotSupported", "", p_ctx.streams.whyUnserved());
    // Missing elements carry through as null nodes with empty text, so a request without
    // StreamSetup or Transport ends in the fault below, with empty names in its message.
    const pugi::xml_node setup = childNs(p_request, kMediaNs, "StreamSetup");
    const std::string strStream = childNs(setup, kSchemaNs, "Stream").text().get();
    const pugi::xml_node transport = childNs(setup, kSchemaNs, "Transport");
    const std::string strProtocol = childNs(transport, kSchemaNs, "Protocol").text().get();
    // A Tunnel element is refused by its mere presence, whatever it holds. "HTTP" is refused too,
    // as it is not among the three protocols taken.
    if (strStream != "RTP-Unicast" || childNs(transport, kSchemaNs, "Tunnel") ||
        (strProtocol != "UDP" && strProtocol != "TCP" && strProtocol != "RTSP"))
        return senderFault("ter:InvalidArgVal", "ter:InvalidStreamSetup",
                           "the streams are RTP-Unicast over UDP or RTSP; \"" + strStream +
                               "\" over \"" + strProtocol + "\" is not served");
    // Only the host comes from the address the client used; the port is the RTSP server's own, and
    // the path is the stream's name, so profile_2 leads to "/sub". The protocol asked for leaves
    // no trace in the address.
    addMediaUri(p_body.append_child("trt:GetStreamUriResponse"),
                "rtsp://" + hostOf(p_ctx.address) + ":" + std::to_string(p_ctx.streams.port()) +
                    "/" + pEntry->stream);
    return {};
}

}  // namespace

void mediaCapabilities(pugi::xml_node p_parent, const OnvifContext& p_ctx) {
    // Taken from the port, the same test that getStreamUri makes, so the capabilities do not
    // promise a stream that it would refuse.
    const char* szStreams = p_ctx.streams.port() != 0 ? "true" : "false";
    pugi::xml_node caps = p_parent.append_child("trt:Capabilities");
    caps.append_attribute("SnapshotUri") = "true";
    caps.append_attribute("Rotation") = "false";
    caps.append_attribute("OSD") = "false";
    // The number of rows in kProfiles is the maximum as well as the present count, because the set
    // of profiles is fixed.
    caps.append_child("trt:ProfileCapabilities").append_attribute("MaximumNumberOfProfiles") =
        (int)std::size(kProfiles);
    pugi::xml_node streaming = caps.append_child("trt:StreamingCapabilities");
    streaming.append_attribute("RTPMulticast") = "false";
    streaming.append_attribute("RTP_TCP") = szStreams;
    streaming.append_attribute("RTP_RTSP_TCP") = szStreams;
    // The sense is turned round here: "true" means there is no RTSP, so it has to be the opposite
    // of the two flags above.
    streaming.append_attribute("NoRTSPStreaming") = p_ctx.streams.port() != 0 ? "false" : "true";
}

// Built once, at the first call, and returned by reference. A new handler has to be entered here
// to be reachable, as the handlers have internal linkage.
const std::vector<Operation>& mediaOperations() {
    static const std::vector<Operation> kOps = {
        {"GetServiceCapabilities", true, getServiceCapabilities},
        {"GetProfiles", false, getProfiles},
        {"GetProfile", false, getProfile},
        {"GetVideoSources", false, getVideoSources},
        {"GetVideoSourceConfigurations", false, getVideoSourceConfigurations},
        {"GetVideoSourceConfiguration", false, getVideoSourceConfiguration},
        {"GetVideoEncoderConfigurations", false, getVideoEncoderConfigurations},
        {"GetVideoEncoderConfiguration", false, getVideoEncoderConfiguration},
        {"GetCompatibleVideoEncoderConfigurations", false, getCompatibleVideoEncoderConfigurations},
        {"GetVideoEncoderConfigurationOptions", false, getVideoEncoderConfigurationOptions},
        {"GetGuaranteedNumberOfVideoEncoderInstances", false,
         getGuaranteedNumberOfVideoEncoderInstances},
        {"SetVideoEncoderConfiguration", false, setVideoEncoderConfiguration},
        {"GetSnapshotUri", false, getSnapshotUri},
        {"GetStreamUri", false, getStreamUri},
    };
    return kOps;
}

}  // namespace onvif
