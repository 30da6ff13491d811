// The ONVIF Device, Media and Imaging services of the simulated camera: one
// entry point from an HTTP request to its answer, reaching the camera
// through the typed API as every other client does.
#ifndef ONVIF_ONVIFSERVICE_H
#define ONVIF_ONVIFSERVICE_H

#include <stdint.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Api.h"
#include "DeviceSettings.h"
#include "HttpDigest.h"
#include "ImagingMap.h"
#include "MediaStreams.h"
#include "OnvifUsers.h"
#include "WsSecurity.h"

namespace onvif {

struct SoapRequest;

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::map<std::string, std::string> headers;
};

// The paths the services answer at, and the prefix under which every other
// path is answered by a SOAP fault.
std::vector<std::string> servicePaths();
extern const char* const kServicePrefix;

// The clock the token checks and GetSystemDateAndTime use: the session's
// simulated clock (on its fixed date) when one is set, else the machine's.
int64_t onvifClock(sensorctl::Api& p_objApi);

// How the services are reached, for the addresses they hand out.
struct Listener {
    bool tls = false;
    int port = 0;  // the local port, for a Host header that names none
};

class OnvifService {
  public:
    OnvifService(sensorctl::Api& p_objApi, ImagingMap p_objMap, Users p_mapUsers,
                 DeviceSettings& p_objSettings, MediaStreams& p_objStreams, Listener p_stListener);

    // Header names in lower case. Any request gets an answer, a SOAP fault
    // for anything refused; nothing is applied for a refused request.
    HttpAnswer handle(const std::string& p_strPath,
                      const std::map<std::string, std::string>& p_mapHeaders,
                      const std::string& p_strBody);
    // Before requests: the users are then asked for at each request, so a
    // removed user's next request is refused.
    void followUsers(std::function<Users()> p_fnUsers) { m_fnUsers = std::move(p_fnUsers); }

  private:
    // The fault (with its challenge) for a request without good credentials, or none.
    std::optional<HttpAnswer> refusal(const std::string& p_strPath,
                                      const std::map<std::string, std::string>& p_mapHeaders,
                                      const SoapRequest& p_stRequest, int64_t p_nNow);

    sensorctl::Api& m_objApi;
    ImagingMap m_objMap;
    Users m_mapUsers;
    DeviceSettings& m_objSettings;
    MediaStreams& m_objStreams;
    Listener m_stListener;
    std::function<Users()> m_fnUsers;
    std::mutex m_mutex;  // one request at a time, as the camera itself is
    TokenChecker m_objTokens;
    HttpDigest m_objDigest;
};

// A SOAP fault for a refusal the HTTP layer makes under kServicePrefix (a
// body too large, a method not taken).
HttpAnswer httpFault(int p_nStatus, const std::string& p_strReason);

// Reads the users, the device settings and the mapping for `serve --onvif`;
// false with the reason it cannot start (no user is one).
bool prepareOnvif(const std::string& p_strRoot, const std::string& p_strMapFile, Users& p_mapUsers,
                  DeviceSettings& p_objSettings, ImagingMap& p_objMap, std::string& p_strError);

}  // namespace onvif

#endif
