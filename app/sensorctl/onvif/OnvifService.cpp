#include "OnvifService.h"

#include <time.h>

#include <mutex>

#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

const char* const kSoapType = "application/soap+xml; charset=utf-8";

// Monday 2024-01-01 00:00:00 UTC, the date of the host's simulated clock.
constexpr int64_t kSimulatedDate = 1704067200;

HttpAnswer faultAnswer(const SoapFault& p_stFault) {
    return {p_stFault.status, kSoapType, faultText(p_stFault)};
}

std::string headerOf(const std::map<std::string, std::string>& p_mapHeaders, const char* p_szName) {
    const auto it = p_mapHeaders.find(p_szName);
    return it == p_mapHeaders.end() ? "" : it->second;
}

// A Host header is a name and a port, nothing a client could use to move the
// service addresses elsewhere than where it already is.
std::string addressOf(const std::map<std::string, std::string>& p_mapHeaders) {
    const std::string strHost = headerOf(p_mapHeaders, "host");
    const bool bPlain = !strHost.empty() && strHost.size() < 256 &&
                        strHost.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyz"
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") == std::string::npos;
    return "http://" + (bPlain ? strHost : std::string("127.0.0.1"));
}

}  // namespace

const std::vector<Service>& services() {
    static const std::vector<Service> kServices = {
        {"/onvif/device_service", kDeviceNs, &deviceOperations()},
        {"/onvif/media_service", kMediaNs, &mediaOperations()},
        {"/onvif/imaging_service", kImagingNs, &imagingOperations()},
    };
    return kServices;
}

std::vector<std::string> servicePaths() {
    std::vector<std::string> vecPaths;
    for (const Service& stService : services()) vecPaths.push_back(stService.path);
    return vecPaths;
}

int64_t sessionClock(const sensorctl::Session& p_objSession) {
    if (std::optional<sensorctl::ClockTime> optClock = p_objSession.clock())
        return kSimulatedDate + optClock->hour * 3600 + optClock->minute * 60 + optClock->second;
    return (int64_t)time(nullptr);
}

OnvifService::OnvifService(sensorctl::Api& p_objApi, ImagingMap p_objMap, Users p_mapUsers,
                           std::function<int64_t()> p_fnClock)
    : m_objApi(p_objApi),
      m_objMap(std::move(p_objMap)),
      m_mapUsers(std::move(p_mapUsers)),
      m_fnClock(std::move(p_fnClock)) {}

HttpAnswer OnvifService::handle(const std::string& p_strPath,
                                const std::map<std::string, std::string>& p_mapHeaders,
                                const std::string& p_strBody) {
    const Service* pService = nullptr;
    for (const Service& stService : services())
        if (p_strPath == stService.path) pService = &stService;
    if (!pService)
        return faultAnswer(
            {"env:Sender", "ter:ActionNotSupported", "", "no service at " + p_strPath, 404});
    SoapRequest stRequest;
    SoapFault stFault;
    if (!readSoapRequest(p_strBody, stRequest, stFault)) return faultAnswer(stFault);
    const Operation* pOperation = nullptr;
    if (stRequest.operationNs == pService->ns)
        for (const Operation& stOp : *pService->operations)
            if (stRequest.operation == stOp.name) pOperation = &stOp;
    if (!pOperation)
        return faultAnswer(receiverFault("ter:ActionNotSupported", "",
                                         "this service does not answer " + stRequest.operation +
                                             " of " + stRequest.operationNs));

    HttpAnswer stAnswer =
        faultAnswer(receiverFault("ter:Action", "", "the camera is owned by another process"));
    m_objApi.onSession([&](sensorctl::Session& p_objSession) {
        std::vector<sensorctl::Change> vecChanges;
        stAnswer = run(p_objSession, *pOperation, stRequest, p_mapHeaders, vecChanges);
        return vecChanges;
    });
    return stAnswer;
}

HttpAnswer OnvifService::run(sensorctl::Session& p_objSession, const Operation& p_stOperation,
                             const SoapRequest& p_stRequest,
                             const std::map<std::string, std::string>& p_mapHeaders,
                             std::vector<sensorctl::Change>& p_vecChanges) {
    // Checked first: a client without a good token makes the module do nothing.
    const int64_t nNow = m_fnClock();
    if (!p_stOperation.open)
        if (std::optional<SoapFault> optFault =
                m_objTokens.check(p_stRequest.token, m_fnUsers ? m_fnUsers() : m_mapUsers, nNow))
            return faultAnswer(*optFault);
    const std::shared_ptr<const sensorctl::StyleModel> pStyle = p_objSession.style();
    OnvifContext stContext{p_objSession, *pStyle, m_objMap, addressOf(p_mapHeaders), nNow, {}};
    SoapReply objReply;
    std::optional<SoapFault> optFault =
        p_stOperation.run(stContext, p_stRequest.body, objReply.body());
    p_vecChanges = std::move(stContext.changes);
    if (optFault) return faultAnswer(*optFault);
    return {200, kSoapType, objReply.text()};
}

bool prepareOnvif(const std::string& p_strRoot, const std::string& p_strMapFile, Users& p_mapUsers,
                  ImagingMap& p_objMap, std::string& p_strError) {
    if (!loadUsers(p_strRoot, p_mapUsers, p_strError)) return false;
    if (p_mapUsers.empty()) {
        p_strError =
            "--onvif needs a user, and there is no built-in one: add one with "
            "`sensorctl onvif-user NAME` (the password on standard input)";
        return false;
    }
    return p_objMap.load(p_strMapFile, p_strError);
}

}  // namespace onvif
