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

#include "Reason.h"

using Json = nlohmann::json;

// A refused request: its HTTP status, the reason in English and the reason
// with its code, which the page words in its own language.
struct ApiError : std::runtime_error {
    ApiError(int p_nStatus, const sensorctl::Reason& p_stWhy)
        : std::runtime_error(p_stWhy.text), status(p_nStatus), why(p_stWhy) {}
    ApiError(int p_nStatus, const std::string& p_strText, const sensorctl::Reason& p_stWhy)
        : std::runtime_error(p_strText), status(p_nStatus), why(p_stWhy) {}
    int status;
    sensorctl::Reason why;
};

// The answer to a refused request: {"error": the English text} and, for a
// reason with a code, its "code", "args" and the "inner" reason it wraps.
Json errorJson(const ApiError& p_stError);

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
