// The routes that give the settings page its words: the languages the host
// handed to the module, and the labels of the style in one of them, read back
// through the module's UI operations.
#ifndef LANGROUTES_H
#define LANGROUTES_H

#include <string>
#include <vector>

#include "WebApi.h"

namespace sensorctl {
class Session;
}

// p_strDefault (an id or tag, or empty for the table's first) is the
// language a page opens in. The caller keeps the session alive while the
// routes are served.
std::vector<ApiRoute> langRoutes(sensorctl::Session& p_objSession, const std::string& p_strDefault);

// The saved values of the scheme in force, for the page's unsaved marks.
std::vector<ApiRoute> savedRoutes(sensorctl::Session& p_objSession);

#endif
