// Who may use `sensorctl serve` beyond loopback: a signed-in user of the
// root's users file (or, for the picture, one who answers HTTP Digest), over
// TLS unless told --insecure.
#ifndef SERVEACCESS_H
#define SERVEACCESS_H

#include <chrono>
#include <string>
#include <vector>

#include "WebApi.h"

class WebServer;

struct AccessOptions {
    bool tls = false;
    std::string cert, key;  // both or neither; neither: the root's self-signed pair
    bool insecure = false;  // plain HTTP beyond loopback
    std::chrono::seconds idle{15 * 60};
    std::chrono::seconds sessionAge{12 * 3600};
};

// Sets the server up for p_strAddress before it binds: TLS, and beyond
// loopback the sign-in with the page's words from p_vecRoutes. What a person
// must know (a fingerprint, a warning) goes to standard error. False with the
// reason when the server must not start.
bool prepareAccess(const AccessOptions& p_stOptions, const std::string& p_strAddress,
                   const std::string& p_strRoot, const std::vector<ApiRoute>& p_vecRoutes,
                   WebServer& p_objServer, std::string& p_strError);

#endif
