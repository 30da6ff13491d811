/*
 * Turns one HTTP request into one SOAP answer. handle() finds the service by path, parses the
 * body, finds the operation by namespace and name, checks credentials unless the operation is
 * open, and runs it with a context made for that request. A failure at any of these steps becomes
 * a fault through faultAnswer(). Everything from the credential check on runs under one mutex,
 * which guards the token and digest checkers and the settings and streams the operations share.
 * prepareOnvif() loads what the service is built from, and httpFault() shapes refusals made before
 * a request reaches handle().
 */
#include "OnvifService.h"

#include <time.h>

#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

const char* const kServicePrefix = "/onvif/";

namespace {

const char* const kSoapType = "application/soap+xml; charset=utf-8";

// Monday 2024-01-01 00:00:00 UTC, the date of the host's simulated clock.
constexpr int64_t kSimulatedDate = 1704067200;

// The HTTP status comes from the fault itself, so a caller that needs another one changes it in
// the fault or in the answer.
HttpAnswer faultAnswer(const SoapFault& p_stFault) {
    return {p_stFault.status, kSoapType, faultText(p_stFault), {}};
}

// The lookup is exact, so names must already be in lower case on both sides. A missing header and
// an empty one look the same to the caller.
std::string headerOf(const std::map<std::string, std::string>& p_mapHeaders, const char* p_szName) {
    const auto it = p_mapHeaders.find(p_szName);
    return it == p_mapHeaders.end() ? "" : it->second;
}

// Scheme, host and port as the client reached us. A Host header is a name and
// a port, nothing a client could use to move the addresses elsewhere.
std::string addressOf(const std::map<std::string, std::string>& p_mapHeaders,
                      const Listener& p_stListener) {
    std::string strHost = headerOf(p_mapHeaders, "host");
    const bool bPlain = !strHost.empty() && strHost.size() < 256 &&
                        strHost.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyz"
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") == std::string::npos;
    // A missing, overlong or oddly spelled Host falls back to loopback, and the listener's port is
    // then added below.
    if (!bPlain) strHost = "127.0.0.1";
    const size_t nColon = strHost.rfind(':');
    const size_t nBracket = strHost.rfind(']');
    // A colon marks a port only after a closing bracket or when it is the sole colon.
    // "camera:8080" and "[::1]:8080" have one; "[::1]" has its last colon inside the brackets, and
    // "::1" has two colons and no bracket, so neither does.
    const bool bPort = nColon != std::string::npos &&
                       (nBracket == std::string::npos || nColon > nBracket) &&
                       (strHost[0] == '[' || strHost.find(':') == nColon);
    if (!bPort && p_stListener.port > 0) {
        // A bare IPv6 address takes its brackets before a port can follow it.
        if (strHost.find(':') != std::string::npos && strHost[0] != '[')
            strHost = "[" + strHost + "]";
        // With port 8080, "::1" becomes "[::1]:8080". A listener port of 0 adds nothing.
        strHost += ":" + std::to_string(p_stListener.port);
    }
    return (p_stListener.tls ? "https://" : "http://") + strHost;
}

// The whole path must match; a trailing slash or a query string finds no service.
const Service* serviceAt(const std::string& p_strPath) {
    for (const Service& stService : services())
        if (p_strPath == stService.path) return &stService;
    return nullptr;
}

}  // namespace

const std::vector<Service>& services() {
    // Built once and kept for the life of the program, so the pointers serviceAt() returns stay
    // good.
    static const std::vector<Service> kServices = {
        {"/onvif/device_service", kDeviceNs, &deviceOperations(), "Device", deviceCapabilities},
        {"/onvif/media_service", kMediaNs, &mediaOperations(), "Media", mediaCapabilities},
        {"/onvif/imaging_service", kImagingNs, &imagingOperations(), "Imaging",
         imagingCapabilities},
    };
    return kServices;
}

std::vector<std::string> servicePaths() {
    std::vector<std::string> vecPaths;
    for (const Service& stService : services()) vecPaths.push_back(stService.path);
    return vecPaths;
}

int64_t onvifClock(sensorctl::Api& p_objApi) {
    const sensorctl::Result<sensorctl::ClockState> res = p_objApi.clock();
    // Simulated 08:30:15 gives 1704067200 + 28800 + 1800 + 15 = 1704097815. A clock call that
    // fails falls through to the machine's time.
    if (res.ok() && res.value.simulated)
        return kSimulatedDate + res.value.time.hour * 3600 + res.value.time.minute * 60 +
               res.value.time.second;
    return (int64_t)time(nullptr);
}

const std::vector<sensorctl::StyleParam>& OnvifContext::style() {
    // The list is fetched on first use and then reused. A failed fetch is kept as an empty list,
    // so param() finds nothing and the call is not repeated.
    if (!m_optStyle) {
        sensorctl::Result<std::vector<sensorctl::StyleParam>> res = api.list();
        m_optStyle = res.ok() ? std::move(res.value) : std::vector<sensorctl::StyleParam>();
    }
    return *m_optStyle;
}

// The pointer goes into the cached list, so it lives no longer than the context.
const sensorctl::StyleParam* OnvifContext::param(uint32_t p_nId) {
    for (const sensorctl::StyleParam& stParam : style())
        if (stParam.id == p_nId) return &stParam;
    return nullptr;
}

// The map and the users are taken over by value, but the API, the settings and the streams are
// held by reference and must outlive the service.
OnvifService::OnvifService(sensorctl::Api& p_objApi, ImagingMap p_objMap, Users p_mapUsers,
                           DeviceSettings& p_objSettings, MediaStreams& p_objStreams,
                           Listener p_stListener)
    : m_objApi(p_objApi),
      m_objMap(std::move(p_objMap)),
      m_mapUsers(std::move(p_mapUsers)),
      m_objSettings(p_objSettings),
      m_objStreams(p_objStreams),
      m_stListener(p_stListener),
      m_objDigest("ONVIF") {}

std::optional<HttpAnswer> OnvifService::refusal(
    const std::string& p_strPath, const std::map<std::string, std::string>& p_mapHeaders,
    const SoapRequest& p_stRequest, int64_t p_nNow) {
    // The users given at construction count only until followUsers() sets a source.
    const Users mapUsers = m_fnUsers ? m_fnUsers() : m_mapUsers;
    // A token that comes is the credentials, whatever else does.
    if (p_stRequest.token) {
        // A bad token is final: the Authorization header is not tried after it, and the fault goes
        // out without a digest challenge.
        if (std::optional<SoapFault> optFault =
                m_objTokens.check(p_stRequest.token, mapUsers, p_nNow))
            return faultAnswer(*optFault);
        return {};
    }
    const std::string strAuthorization = headerOf(p_mapHeaders, "authorization");
    // This verdict stands when no Authorization header came, so its reason tells the client how to
    // sign in.
    DigestVerdict stVerdict;
    stVerdict.reason = "sign in by HTTP Digest or with a WS-Security UsernameToken";
    if (!strAuthorization.empty())
        stVerdict = m_objDigest.check(strAuthorization, "POST", p_strPath, mapUsers, p_nNow);
    if (stVerdict.ok) return {};
    HttpAnswer stAnswer = faultAnswer(senderFault("ter:NotAuthorized", "", stVerdict.reason));
    stAnswer.status = 401;
    // Digest clients need a challenge before they can sign. The stale flag tells one whose nonce
    // has merely aged to retry with the new nonce rather than ask for the password again.
    stAnswer.headers["WWW-Authenticate"] = m_objDigest.challenge(p_nNow, stVerdict.stale);
    return stAnswer;
}

HttpAnswer OnvifService::handle(const std::string& p_strPath,
                                const std::map<std::string, std::string>& p_mapHeaders,
                                const std::string& p_strBody) {
    const Service* pService = serviceAt(p_strPath);
    if (!pService)
        return faultAnswer(
            {"env:Sender", "ter:ActionNotSupported", "", "no service at " + p_strPath, 404});
    SoapRequest stRequest;
    SoapFault stFault;
    if (!readSoapRequest(p_strBody, stRequest, stFault)) return faultAnswer(stFault);
    const Operation* pOperation = nullptr;
    // The namespace has to be this service's own, so a Media request sent to the Device path finds
    // no operation.
    if (stRequest.operationNs == pService->ns)
        for (const Operation& stOp : *pService->operations)
            if (stRequest.operation == stOp.name) pOperation = &stOp;
    if (!pOperation)
        return faultAnswer(receiverFault("ter:ActionNotSupported", "",
                                         "this service does not answer " + stRequest.operation +
                                             " of " + stRequest.operationNs));
    // Path, parsing and lookup touch no shared state and stay outside the lock; a malformed body
    // is answered without waiting for a running request.
    std::lock_guard<std::mutex> guard(m_mutex);
    // Read once, so the credential check and the operation see the same time.
    const int64_t nNow = onvifClock(m_objApi);
    // Checked first: a client without good credentials makes the camera do nothing.
    if (!pOperation->open)
        if (std::optional<HttpAnswer> optRefusal =
                refusal(p_strPath, p_mapHeaders, stRequest, nNow))
            return *optRefusal;
    OnvifContext stContext(m_objApi, m_objMap, m_objSettings, m_objStreams,
                           addressOf(p_mapHeaders, m_stListener), nNow);
    stContext.tls = m_stListener.tls;
    // The operation writes into this reply as it goes; if it returns a fault, the partial body is
    // dropped.
    SoapReply objReply;
    if (std::optional<SoapFault> optFault =
            pOperation->run(stContext, stRequest.body, objReply.body()))
        return faultAnswer(*optFault);
    return {200, kSoapType, objReply.text(), {}};
}

// 413 gives ter:WellFormed, while a status not listed, such as 405, gives ter:InvalidArgVal. The
// status passed in replaces the one senderFault() set.
HttpAnswer httpFault(int p_nStatus, const std::string& p_strReason) {
    const char* szSub = p_nStatus == 404   ? "ter:ActionNotSupported"
                        : p_nStatus == 413 ? "ter:WellFormed"
                                           : "ter:InvalidArgVal";
    SoapFault stFault = senderFault(szSub, "", p_strReason);
    stFault.status = p_nStatus;
    return faultAnswer(stFault);
}

bool prepareOnvif(const std::string& p_strRoot, const std::string& p_strMapFile, Users& p_mapUsers,
                  DeviceSettings& p_objSettings, ImagingMap& p_objMap, std::string& p_strError) {
    if (!loadUsers(p_strRoot, p_mapUsers, p_strError)) return false;
    if (p_mapUsers.empty()) {
        p_strError =
            "--onvif needs a user, and there is no built-in one: add one with "
            "`sensorctl user NAME` (the password on standard input)";
        return false;
    }
    // The mapping is read only once the settings have loaded, so the error is that of the first
    // one to fail.
    return p_objSettings.load(p_strRoot, p_strError) && p_objMap.load(p_strMapFile, p_strError);
}

}  // namespace onvif
