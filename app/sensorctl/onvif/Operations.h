// One ONVIF operation: its element in a service's namespace and the handler
// that fills the reply's body, reaching the camera through the typed API.
#ifndef ONVIF_OPERATIONS_H
#define ONVIF_OPERATIONS_H

#include <stdint.h>

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Api.h"
#include "DeviceSettings.h"
#include "ImagingMap.h"
#include "MediaStreams.h"
#include "SoapFault.h"

namespace onvif {

// The one video source this camera has.
extern const char* const kVideoSourceToken;

// What one request runs with. The style and the values come through the typed
// API's reads, each at most once a request.
class OnvifContext {
  public:
    OnvifContext(sensorctl::Api& p_objApi, const ImagingMap& p_objMap,
                 DeviceSettings& p_objSettings, MediaStreams& p_objStreams,
                 std::string p_strAddress, int64_t p_nNow)
        : api(p_objApi),
          map(p_objMap),
          settings(p_objSettings),
          streams(p_objStreams),
          address(std::move(p_strAddress)),
          now(p_nNow) {}

    // The style's parameters with their values; empty when the API gave none.
    const std::vector<sensorctl::StyleParam>& style();
    const sensorctl::StyleParam* param(uint32_t p_nId);

    sensorctl::Api& api;
    const ImagingMap& map;
    DeviceSettings& settings;
    MediaStreams& streams;
    const std::string address;  // "https://host:port", as the client reached us
    const int64_t now;          // the clock the token check uses
    bool tls = false;           // served over TLS

  private:
    std::optional<std::vector<sensorctl::StyleParam>> m_optStyle;
};

struct Operation {
    const char* name;
    bool open;  // of the PRE_AUTH class: answered whatever credentials come, none included
    std::optional<SoapFault> (*run)(OnvifContext& p_ctx, pugi::xml_node p_request,
                                    pugi::xml_node p_body);
};

struct Service {
    const char* path;  // "/onvif/device_service"
    const char* ns;
    const std::vector<Operation>* operations;
    const char* category;  // as GetCapabilities names it
    // Its Capabilities element (tds:, trt:, timg:), as GetServiceCapabilities
    // and GetServices answer it: what is served as this request reached us.
    void (*capabilities)(pugi::xml_node p_parent, const OnvifContext& p_ctx);
};

const std::vector<Operation>& deviceOperations();
const std::vector<Operation>& mediaOperations();
const std::vector<Operation>& imagingOperations();
void deviceCapabilities(pugi::xml_node p_parent, const OnvifContext& p_ctx);
void mediaCapabilities(pugi::xml_node p_parent, const OnvifContext& p_ctx);
void imagingCapabilities(pugi::xml_node p_parent, const OnvifContext& p_ctx);
// The three above at their paths, as requests are routed and GetServices lists them.
const std::vector<Service>& services();

// The VideoSourceToken of an imaging request: the fault when it names another source.
std::optional<SoapFault> checkSourceToken(pugi::xml_node p_request);

}  // namespace onvif

#endif
