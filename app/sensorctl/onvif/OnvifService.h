// The ONVIF Device, Media and Imaging services of the simulated camera: one
// entry point from an HTTP request to its answer, driven on the session's
// controller under the session's lock.
#ifndef ONVIF_ONVIFSERVICE_H
#define ONVIF_ONVIFSERVICE_H

#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Api.h"
#include "Session.h"
#include "ImagingMap.h"
#include "OnvifUsers.h"
#include "WsSecurity.h"

namespace onvif {

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The paths the services answer at.
std::vector<std::string> servicePaths();

// The clock the digest check and GetSystemDateAndTime use: the session's
// simulated clock (on its fixed date) when one is set, else the machine's.
int64_t sessionClock(const sensorctl::Session& p_objSession);

struct Operation;
struct SoapRequest;

class OnvifService {
  public:
    // Requests run through p_objApi's hold of its own session, so that open
    // pages hear of what a request may have changed.
    OnvifService(sensorctl::Api& p_objApi, ImagingMap p_objMap, Users p_mapUsers,
                 std::function<int64_t()> p_fnClock);

    // Header names in lower case. Any request gets an answer, a SOAP fault
    // for anything refused; nothing is applied for a refused request.
    HttpAnswer handle(const std::string& p_strPath,
                      const std::map<std::string, std::string>& p_mapHeaders,
                      const std::string& p_strBody);
    // Before requests: the users are then asked for at each request, so a
    // removed user's next request is refused.
    void followUsers(std::function<Users()> p_fnUsers) { m_fnUsers = std::move(p_fnUsers); }

  private:
    HttpAnswer run(sensorctl::Session& p_objSession, const Operation& p_stOperation,
                   const SoapRequest& p_stRequest,
                   const std::map<std::string, std::string>& p_mapHeaders,
                   std::vector<sensorctl::Change>& p_vecChanges);

    sensorctl::Api& m_objApi;
    ImagingMap m_objMap;
    Users m_mapUsers;
    std::function<Users()> m_fnUsers;
    std::function<int64_t()> m_fnClock;
    TokenChecker m_objTokens;
};

// Reads the users and the mapping for `serve --onvif`; false with the reason
// it cannot start (no user is one).
bool prepareOnvif(const std::string& p_strRoot, const std::string& p_strMapFile, Users& p_mapUsers,
                  ImagingMap& p_objMap, std::string& p_strError);

}  // namespace onvif

#endif
