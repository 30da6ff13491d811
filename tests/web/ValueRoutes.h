// The small route table of the server's own tests: one value to read and set.
#ifndef VALUEROUTES_H
#define VALUEROUTES_H

#include <atomic>
#include <vector>

#include "WebApi.h"

inline std::vector<ApiRoute> valueRoutes(std::atomic<int>& p_nValue) {
    return {
        {"GET", "/api/status",
         [&p_nValue](const ApiRequest&) {
             return Json{{"value", p_nValue.load()}};
         }},
        {"POST", "/api/params",
         [&p_nValue](const ApiRequest& p_req) {
             p_nValue = p_req.body.at("value").get<int>();
             return Json{{"value", p_nValue.load()}};
         }},
    };
}

#endif
