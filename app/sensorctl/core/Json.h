// The reports and the style model as JSON, for scripts and the web page.
#ifndef SENSORCTL_JSON_H
#define SENSORCTL_JSON_H

#include <nlohmann/json.hpp>

#include "Reports.h"
#include "StyleModel.h"

namespace sensorctl {

nlohmann::json toJson(const StyleParam& p_stParam);
nlohmann::json toJson(const SchemeReport& p_stReport);
nlohmann::json toJson(const StatusReport& p_stReport);
// The window rule's keys (start hour, start minute, end hour, end minute) and
// limits, so that a page checks a window as it is typed by the host's rule.
nlohmann::json windowRuleJson();

}  // namespace sensorctl

#endif
