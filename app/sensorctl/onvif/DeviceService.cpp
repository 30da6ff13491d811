// The Device service: what a client asks on connecting (the time, the
// services and their capabilities, the scopes, the network), through the
// typed API and the device settings.
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "DeviceNetwork.h"
#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

const char* const kVideoSourceToken = "video_source_1";

namespace {

// readScopes both tests a scope against this prefix and quotes it in the refusal, so the rule and
// its text stay alike.
const char* const kScopePrefix = "onvif://www.onvif.org/";

// Writes the moment in UTC, without leading zeros. struct tm counts years from 1900 and months
// from 0, hence the two additions: epoch 0 becomes year 1970, month 1, day 1. Time goes before
// Date, as the ONVIF schema orders them.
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

// The handlers here share one contract: an empty optional means the response stands in p_body, and
// a fault is returned before anything is appended to it. This one writes the same p_ctx.now twice,
// because with the time zone UTC0 local time is UTC; another zone would need a different
// LocalDateTime.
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
    const sensorctl::Result<sensorctl::StatusReport> res = p_ctx.api.status();
    // Checked before the response element is made, so a failed status leaves no half-filled answer
    // beside the fault.
    if (!res.ok()) return receiverFault("ter:Action", "", res.error->message);
    pugi::xml_node info = p_body.append_child("tds:GetDeviceInformationResponse");
    addText(info, "tds:Manufacturer", "sensorctl");
    addText(info, "tds:Model", "simulated " + res.value.device);
    addText(info, "tds:FirmwareVersion", res.value.version.empty() ? "unknown" : res.value.version);
    addText(info, "tds:SerialNumber", "SIM-0001");
    addText(info, "tds:HardwareId", "sensor type " + std::to_string(res.value.sensorType));
    return {};
}

// What the system does, told by GetCapabilities as elements and by the service
// capabilities as attributes: one list, so that the two answers cannot disagree.
struct SystemFlag {
    const char* name;
    const char* value;
};
// GetCapabilities writes these as a sequence of elements, so their order here is the schema's
// order. The names carry no prefix: they serve as attribute names as they are, and getCapabilities
// puts "tt:" in front for elements. A flag added here appears in both answers.
const SystemFlag kSystemFlags[] = {
    {"DiscoveryResolve", "true"}, {"DiscoveryBye", "true"},   {"RemoteDiscovery", "false"},
    {"SystemBackup", "false"},    {"SystemLogging", "false"},
};

// The services table is what is served: a category is answered when one of them carries it.
const Service* serviceOf(const std::string& p_strCategory) {
    // The result points into the table that services() hands out; null means that no service
    // carries the category.
    for (const Service& stService : services())
        if (p_strCategory == stService.category) return &stService;
    return nullptr;
}

// The category must be in the services table, since the pointer is used without a test.
// getCapabilities calls this for Device, Imaging and Media, so these three have to stay in the
// table.
std::string xaddrOf(const OnvifContext& p_ctx, const char* p_szCategory) {
    return p_ctx.address + serviceOf(p_szCategory)->path;
}

// Each category GetCapabilities names, and whether this camera serves it.
std::optional<SoapFault> readCategories(pugi::xml_node p_request, std::vector<std::string>& p_vec) {
    // Being known and being served are separate questions with separate faults. A name outside
    // this list is the client's mistake and gives a sender fault; a listed one such as "PTZ", when
    // no service carries it, gives a receiver fault that says the camera has no such service.
    static const char* const kKnown[] = {"All",     "Analytics", "Device", "Events",
                                         "Imaging", "Media",     "PTZ"};
    for (pugi::xml_node node = p_request.first_child(); node; node = node.next_sibling()) {
        // pugixml keeps the prefix as part of a node's name, so local name and namespace are
        // compared apart; the client may bind any prefix. Other nodes are passed over without a
        // fault.
        if (localName(node.name()) != "Category" || namespaceOf(node) != kDeviceNs) continue;
        const std::string strCategory = node.text().get();
        bool bKnown = false;
        for (const char* szKnown : kKnown) bKnown = bKnown || strCategory == szKnown;
        if (!bKnown)
            return senderFault("ter:InvalidArgVal", "", "no capability category " + strCategory);
        // "All" is no entry of the services table, so it must be let through before the lookup.
        if (strCategory != "All" && !serviceOf(strCategory))
            return receiverFault("ter:ActionNotSupported", "ter:NoSuchService",
                                 "this camera has no " + strCategory + " service");
        p_vec.push_back(strCategory);
    }
    // A request that names no category asks for everything.
    if (p_vec.empty()) p_vec.push_back("All");
    return {};
}

std::optional<SoapFault> getCapabilities(OnvifContext& p_ctx, pugi::xml_node p_request,
                                         pugi::xml_node p_body) {
    std::vector<std::string> vecCategories;
    if (std::optional<SoapFault> optFault = readCategories(p_request, vecCategories))
        return optFault;
    // The sections below ask this, rather than a loop over the request writing them. A category
    // named twice, or named beside "All", therefore still gives one section, and the sections keep
    // the schema's order whatever the order of the request.
    const auto wanted = [&](const char* p_szCategory) {
        for (const std::string& strCategory : vecCategories)
            if (strCategory == "All" || strCategory == p_szCategory) return true;
        return false;
    };
    pugi::xml_node caps =
        p_body.append_child("tds:GetCapabilitiesResponse").append_child("tds:Capabilities");
    if (wanted("Device")) {
        pugi::xml_node device = caps.append_child("tt:Device");
        addText(device, "tt:XAddr", xaddrOf(p_ctx, "Device"));
        pugi::xml_node system = device.append_child("tt:System");
        for (const SystemFlag& stFlag : kSystemFlags)
            addText(system, (std::string("tt:") + stFlag.name).c_str(), stFlag.value);
        // Not part of kSystemFlags, so the service capabilities do not mention it. It has to
        // follow those flags and precede SupportedVersions to keep the schema's sequence.
        addText(system, "tt:FirmwareUpgrade", "false");
        pugi::xml_node version = system.append_child("tt:SupportedVersions");
        addText(version, "tt:Major", "2");
        addText(version, "tt:Minor", "0");
    }
    if (wanted("Imaging"))
        addText(caps.append_child("tt:Imaging"), "tt:XAddr", xaddrOf(p_ctx, "Imaging"));
    if (wanted("Media")) {
        pugi::xml_node media = caps.append_child("tt:Media");
        addText(media, "tt:XAddr", xaddrOf(p_ctx, "Media"));
        pugi::xml_node streaming = media.append_child("tt:StreamingCapabilities");
        // Both ways of carrying RTP over TCP hang on the stream port: with port 0 each is told as
        // false, so a client is not led to ask for streams that have no port.
        const char* szStreams = p_ctx.streams.port() != 0 ? "true" : "false";
        addText(streaming, "tt:RTPMulticast", "false");
        addText(streaming, "tt:RTP_TCP", szStreams);
        addText(streaming, "tt:RTP_RTSP_TCP", szStreams);
    }
    return {};
}

std::optional<SoapFault> getServices(OnvifContext& p_ctx, pugi::xml_node p_request,
                                     pugi::xml_node p_body) {
    // An XML boolean may be written "true" or "1". When the element is missing, pugixml gives an
    // empty node whose text is "", which counts as false, so the capabilities are left out.
    const std::string strInclude = childNs(p_request, kDeviceNs, "IncludeCapability").text().get();
    const bool bInclude = strInclude == "true" || strInclude == "1";
    pugi::xml_node list = p_body.append_child("tds:GetServicesResponse");
    for (const Service& stService : services()) {
        pugi::xml_node service = list.append_child("tds:Service");
        addText(service, "tds:Namespace", stService.ns);
        addText(service, "tds:XAddr", p_ctx.address + stService.path);
        // Each service fills in its own capabilities through the function in its table entry, so
        // this loop needs no knowledge of them. The element must stay between XAddr and Version,
        // where the schema expects it.
        if (bInclude) stService.capabilities(service.append_child("tds:Capabilities"), p_ctx);
        pugi::xml_node version = service.append_child("tds:Version");
        addText(version, "tt:Major", "2");
        addText(version, "tt:Minor", "0");
    }
    return {};
}

std::optional<SoapFault> getServiceCapabilities(OnvifContext& p_ctx, pugi::xml_node,
                                                pugi::xml_node p_body) {
    // deviceCapabilities appends the tds:Capabilities element itself, so only the response around
    // it is made here.
    deviceCapabilities(p_body.append_child("tds:GetServiceCapabilitiesResponse"), p_ctx);
    return {};
}

std::optional<SoapFault> getWsdlUrl(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    addText(p_body.append_child("tds:GetWsdlUrlResponse"), "tds:WsdlUrl",
            "https://www.onvif.org/ver10/device/wsdl/devicemgmt.wsdl");
    return {};
}

std::optional<SoapFault> getEndpointReference(OnvifContext& p_ctx, pugi::xml_node,
                                              pugi::xml_node p_body) {
    addText(p_body.append_child("tds:GetEndpointReferenceResponse"), "tds:GUID",
            p_ctx.settings.endpoint());
    return {};
}

std::optional<SoapFault> getHostname(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    char szName[256] = {};
    // One byte less than the buffer is offered: a name that is cut short may come without a
    // terminator, and the last zero byte then ends it. On failure the name is emptied, and the
    // answer below simply leaves out tt:Name.
    if (gethostname(szName, sizeof szName - 1) != 0) szName[0] = 0;
    pugi::xml_node info =
        p_body.append_child("tds:GetHostnameResponse").append_child("tds:HostnameInformation");
    addText(info, "tt:FromDHCP", "false");
    if (szName[0]) addText(info, "tt:Name", szName);
    return {};
}

std::optional<SoapFault> getNetworkInterfaces(OnvifContext& p_ctx, pugi::xml_node,
                                              pugi::xml_node p_body) {
    // The answer describes one interface, the one p_ctx.address belongs to or else loopback. The
    // fault below is left for a system on which neither is up with an IPv4 address.
    const std::optional<NetworkInterface> optInterface = servingInterface(p_ctx.address);
    if (!optInterface)
        return receiverFault("ter:Action", "", "the serving interface cannot be told");
    pugi::xml_node ni = p_body.append_child("tds:GetNetworkInterfacesResponse")
                            .append_child("tds:NetworkInterfaces");
    ni.append_attribute("token") = optInterface->name.c_str();
    addText(ni, "tt:Enabled", "true");
    pugi::xml_node info = ni.append_child("tt:Info");
    addText(info, "tt:Name", optInterface->name);
    addText(info, "tt:HwAddress", optInterface->hwAddress);
    // An MTU of 0 means that it could not be read, so the element is left out rather than sent as
    // zero.
    if (optInterface->mtu > 0) addText(info, "tt:MTU", std::to_string(optInterface->mtu));
    if (!optInterface->ipv4.empty()) {
        pugi::xml_node ipv4 = ni.append_child("tt:IPv4");
        addText(ipv4, "tt:Enabled", "true");
        pugi::xml_node config = ipv4.append_child("tt:Config");
        for (const auto& address : optInterface->ipv4) {
            pugi::xml_node manual = config.append_child("tt:Manual");
            addText(manual, "tt:Address", address.first);
            addText(manual, "tt:PrefixLength", std::to_string(address.second));
        }
        addText(config, "tt:DHCP", "false");
    }
    return {};
}

// Names no server, which agrees with the NTP count of "0" in deviceCapabilities; the two should
// change together.
std::optional<SoapFault> getNtp(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    addText(p_body.append_child("tds:GetNTPResponse").append_child("tds:NTPInformation"),
            "tt:FromDHCP", "false");
    return {};
}

std::optional<SoapFault> getDns(OnvifContext&, pugi::xml_node, pugi::xml_node p_body) {
    addText(p_body.append_child("tds:GetDNSResponse").append_child("tds:DNSInformation"),
            "tt:FromDHCP", "false");
    return {};
}

// Writes one tds:Scopes element for each scope, all with the same definition. getScopes calls it
// twice, so a client sees by ScopeDef which scopes it may replace.
void addScopes(pugi::xml_node p_parent, const std::vector<std::string>& p_vecScopes,
               const char* p_szDef) {
    for (const std::string& strScope : p_vecScopes) {
        pugi::xml_node scope = p_parent.append_child("tds:Scopes");
        addText(scope, "tt:ScopeDef", p_szDef);
        addText(scope, "tt:ScopeItem", strScope);
    }
}

std::optional<SoapFault> getScopes(OnvifContext& p_ctx, pugi::xml_node, pugi::xml_node p_body) {
    pugi::xml_node list = p_body.append_child("tds:GetScopesResponse");
    addScopes(list, p_ctx.settings.fixedScopes(), "Fixed");
    addScopes(list, p_ctx.settings.configurableScopes(), "Configurable");
    return {};
}

// The scope URIs of the request under p_szElement: only name and location
// ones may be set, the fixed ones never.
std::optional<SoapFault> readScopes(OnvifContext& p_ctx, pugi::xml_node p_request,
                                    const char* p_szElement, std::vector<std::string>& p_vecOut) {
    // Results are appended to p_vecOut, which need not be empty: putScopes hands in the stored
    // scopes when adding. On a fault the vector may already hold part of the request, so callers
    // drop it and store nothing.
    const std::vector<std::string> vecFixed = p_ctx.settings.fixedScopes();
    for (pugi::xml_node node = p_request.first_child(); node; node = node.next_sibling()) {
        if (localName(node.name()) != p_szElement || namespaceOf(node) != kDeviceNs) continue;
        const std::string strScope = node.text().get();
        // Runs before the check of the form, so that a fixed scope is refused as prohibited even
        // where its form would also be refused as invalid.
        for (const std::string& strFixed : vecFixed)
            if (strScope == strFixed)
                return senderFault("ter:OperationProhibited", "ter:ScopeOverwrite",
                                   strScope + " is a fixed scope");
        // rfind with position 0 matches only at the very start. After the prefix, "name/Gate"
        // passes, while "hardware/x" or a scope that merely contains "name/" further on does not.
        const bool bConfigurable = strScope.rfind(std::string(kScopePrefix) + "name/", 0) == 0 ||
                                   strScope.rfind(std::string(kScopePrefix) + "location/", 0) == 0;
        // Discovery messages carry scopes as one list parted by white space, so a space inside a
        // scope would split it into two. The limit is in bytes, so a scope with characters of
        // several bytes reaches it sooner.
        if (!bConfigurable || strScope.size() > kMaxScopeBytes ||
            strScope.find_first_of(" \t\r\n<>\"") != std::string::npos)
            return senderFault("ter:InvalidArgVal", "",
                               "a scope set here is " + std::string(kScopePrefix) +
                                   "name/... or .../location/..., at most " +
                                   std::to_string(kMaxScopeBytes) + " bytes without spaces");
        // A scope given twice is kept once. For AddScopes this also covers scopes already stored:
        // adding one again succeeds and changes nothing. For RemoveScopes it keeps a repeated item
        // from being looked up after it is gone.
        if (std::find(p_vecOut.begin(), p_vecOut.end(), strScope) == p_vecOut.end())
            p_vecOut.push_back(strScope);
    }
    if (p_vecOut.empty())
        return senderFault("ter:InvalidArgVal", "", std::string("no ") + p_szElement + " given");
    return {};
}

// The one way by which set, add and remove reach the settings. The limit is on the whole resulting
// list, so an AddScopes request with a single scope is refused when the stored list is already
// full.
std::optional<SoapFault> storeScopes(OnvifContext& p_ctx, const std::vector<std::string>& p_vec) {
    if (p_vec.size() > kMaxConfigurableScopes)
        return receiverFault(
            "ter:Action", "ter:TooManyScopes",
            "at most " + std::to_string(kMaxConfigurableScopes) + " configurable scopes");
    std::string strError;
    if (!p_ctx.settings.setConfigurableScopes(p_vec, strError))
        return receiverFault("ter:Action", "", strError);
    return {};
}

// SetScopes replaces the configurable scopes, AddScopes adds to them.
std::optional<SoapFault> putScopes(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body, bool p_bAdd) {
    // The starting list makes the difference between the two operations. With A and B stored,
    // adding B and C gives A, B, C, whereas setting C leaves C alone. The list is stored once,
    // after every scope has passed, so one refused scope leaves the stored ones untouched.
    std::vector<std::string> vecScopes;
    if (p_bAdd) vecScopes = p_ctx.settings.configurableScopes();
    // The two requests name their items differently: AddScopes sends ScopeItem, SetScopes sends
    // Scopes.
    if (std::optional<SoapFault> optFault =
            readScopes(p_ctx, p_request, p_bAdd ? "ScopeItem" : "Scopes", vecScopes))
        return optFault;
    if (std::optional<SoapFault> optFault = storeScopes(p_ctx, vecScopes)) return optFault;
    p_body.append_child(p_bAdd ? "tds:AddScopesResponse" : "tds:SetScopesResponse");
    return {};
}

std::optional<SoapFault> setScopes(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body) {
    return putScopes(p_ctx, p_request, p_body, false);
}

std::optional<SoapFault> addScopesOp(OnvifContext& p_ctx, pugi::xml_node p_request,
                                     pugi::xml_node p_body) {
    return putScopes(p_ctx, p_request, p_body, true);
}

std::optional<SoapFault> removeScopes(OnvifContext& p_ctx, pugi::xml_node p_request,
                                      pugi::xml_node p_body) {
    std::vector<std::string> vecGone;
    if (std::optional<SoapFault> optFault = readScopes(p_ctx, p_request, "ScopeItem", vecGone))
        return optFault;
    // Scopes are taken out of a copy, and only the finished list is stored. With A and B stored, a
    // request to remove B and an unknown "name/X" scope ends in a fault and leaves both in place.
    std::vector<std::string> vecKept = p_ctx.settings.configurableScopes();
    for (const std::string& strScope : vecGone) {
        const auto it = std::find(vecKept.begin(), vecKept.end(), strScope);
        if (it == vecKept.end())
            return senderFault("ter:InvalidArgVal", "ter:NoScope", strScope + " is not a scope");
        vecKept.erase(it);
    }
    if (std::optional<SoapFault> optFault = storeScopes(p_ctx, vecKept)) return optFault;
    pugi::xml_node response = p_body.append_child("tds:RemoveScopesResponse");
    // The response repeats the scopes removed, each once, in the order in which the request first
    // named them.
    for (const std::string& strScope : vecGone) addText(response, "tds:ScopeItem", strScope);
    return {};
}

std::optional<SoapFault> getDiscoveryMode(OnvifContext& p_ctx, pugi::xml_node,
                                          pugi::xml_node p_body) {
    addText(p_body.append_child("tds:GetDiscoveryModeResponse"), "tds:DiscoveryMode",
            p_ctx.settings.discoverable() ? "Discoverable" : "NonDiscoverable");
    return {};
}

std::optional<SoapFault> setDiscoveryMode(OnvifContext& p_ctx, pugi::xml_node p_request,
                                          pugi::xml_node p_body) {
    const std::string strMode = childNs(p_request, kDeviceNs, "DiscoveryMode").text().get();
    // The comparison is exact, case included, and a request without the element reads as empty
    // text and is refused as well. Past this test there are just two values, so the single
    // comparison below is enough to make the flag.
    if (strMode != "Discoverable" && strMode != "NonDiscoverable")
        return senderFault("ter:InvalidArgVal", "",
                           "DiscoveryMode is Discoverable or NonDiscoverable");
    std::string strError;
    if (!p_ctx.settings.setDiscoverable(strMode == "Discoverable", strError))
        return receiverFault("ter:Action", "", strError);
    p_body.append_child("tds:SetDiscoveryModeResponse");
    return {};
}

}  // namespace

// Outside the unnamed namespace, unlike the handlers, so that other sources can call it too. These
// attributes are promises to clients: a value here has to change along with the operation that it
// speaks of, such as getNtp or getHostname.
void deviceCapabilities(pugi::xml_node p_parent, const OnvifContext& p_ctx) {
    pugi::xml_node caps = p_parent.append_child("tds:Capabilities");
    pugi::xml_node network = caps.append_child("tds:Network");
    network.append_attribute("IPFilter") = "false";
    network.append_attribute("ZeroConfiguration") = "false";
    network.append_attribute("IPVersion6") = "false";
    network.append_attribute("DynDNS") = "false";
    network.append_attribute("HostnameFromDHCP") = "false";
    network.append_attribute("NTP") = "0";
    pugi::xml_node security = caps.append_child("tds:Security");
    // Follows the context, so the same device answers differently with and without TLS; the two
    // ways to log in are told in both cases.
    security.append_attribute("TLS1.2") = p_ctx.tls ? "true" : "false";
    security.append_attribute("UsernameToken") = "true";
    security.append_attribute("HttpDigest") = "true";
    pugi::xml_node system = caps.append_child("tds:System");
    for (const SystemFlag& stFlag : kSystemFlags)
        system.append_attribute(stFlag.name) = stFlag.value;
}

// Ties the operation names to their handlers, which have internal linkage and so are reached from
// outside only through this table. It is built on the first call and then shared, so references to
// it stay valid. The flag is true for the operations that ONVIF lets a client call before logging
// in, such as reading the clock, which it needs to make a timestamped token. An operation that
// changes settings belongs with false.
const std::vector<Operation>& deviceOperations() {
    static const std::vector<Operation> kOps = {
        {"GetSystemDateAndTime", true, getSystemDateAndTime},
        {"GetCapabilities", true, getCapabilities},
        {"GetServices", true, getServices},
        {"GetServiceCapabilities", true, getServiceCapabilities},
        {"GetWsdlUrl", true, getWsdlUrl},
        {"GetHostname", true, getHostname},
        {"GetEndpointReference", true, getEndpointReference},
        {"GetDeviceInformation", false, getDeviceInformation},
        {"GetScopes", false, getScopes},
        {"SetScopes", false, setScopes},
        {"AddScopes", false, addScopesOp},
        {"RemoveScopes", false, removeScopes},
        {"GetNetworkInterfaces", false, getNetworkInterfaces},
        {"GetNTP", false, getNtp},
        {"GetDNS", false, getDns},
        {"GetDiscoveryMode", false, getDiscoveryMode},
        {"SetDiscoveryMode", false, setDiscoveryMode},
    };
    return kOps;
}

}  // namespace onvif
