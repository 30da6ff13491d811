// The JSON API of the settings page: one route per operation of the typed
// session API, with nothing cached here.
#ifndef WEBAPI_H
#define WEBAPI_H

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

using Json = nlohmann::json;

// A refused request: its HTTP status and the reason shown to the user.
struct ApiError : std::runtime_error {
    ApiError(int p_nStatus, const std::string& p_strReason)
        : std::runtime_error(p_strReason), status(p_nStatus) {}
    int status;
};

// NOLINTNEXTLINE(bugprone-exception-escape): its implicit moves are the members' own
struct ApiRequest {
    Json body;  // an object; {} for GET and for an empty POST body
    std::map<std::string, std::string> query;
};

struct ApiRoute {
    std::string method;  // "GET" reads, "POST" changes
    std::string path;
    std::function<Json(const ApiRequest&)> handler;  // throws ApiError
};

namespace sensorctl {
class Api;
}

// The routes over the typed session API, so that the page is held to the same
// checks and messages as the shell. The caller keeps p_objApi alive while the
// routes are served.
std::vector<ApiRoute> apiRoutes(sensorctl::Api& p_objApi);

#endif
