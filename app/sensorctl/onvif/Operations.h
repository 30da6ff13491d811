// One ONVIF operation: its element in a service's namespace and the handler
// that fills the reply's body, run under the session's lock.
#ifndef ONVIF_OPERATIONS_H
#define ONVIF_OPERATIONS_H

#include <stdint.h>

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Api.h"
#include "Session.h"
#include "ImagingMap.h"
#include "SoapFault.h"

namespace onvif {

// The one video source and profile this camera has.
extern const char* const kVideoSourceToken;
extern const char* const kProfileToken;

struct OnvifContext {
    sensorctl::Session& session;
    const sensorctl::StyleModel& style;  // as the module gives it for this request
    const ImagingMap& map;
    std::string address;  // "http://host:port", as the client reached us
    int64_t now;          // the clock the digest check uses
    std::vector<sensorctl::Change> changes;  // what the request changed, for open pages
};

struct Operation {
    const char* name;
    bool open;  // answered without a UsernameToken
    std::optional<SoapFault> (*run)(OnvifContext& p_ctx, pugi::xml_node p_request,
                                    pugi::xml_node p_body);
};

struct Service {
    const char* path;  // "/onvif/device_service"
    const char* ns;
    const std::vector<Operation>* operations;
};

const std::vector<Operation>& deviceOperations();
const std::vector<Operation>& mediaOperations();
const std::vector<Operation>& imagingOperations();
// The three above at their paths, as requests are routed and GetServices lists them.
const std::vector<Service>& services();

// The VideoSourceToken of an imaging request: the fault when it names another source.
std::optional<SoapFault> checkSourceToken(pugi::xml_node p_request);

}  // namespace onvif

#endif
