// Which controls apply only while others hold certain choices (shutter in
// manual exposure, a level while its switch is on): a table of data in the
// root (sim/controls.json), matched to the style the module hands out.
#ifndef SENSORCTL_CONTROLNEEDS_H
#define SENSORCTL_CONTROLNEEDS_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "StyleModel.h"

namespace sensorctl {

// The file's place in a device root.
constexpr const char* kControlNeedsFile = "sim/controls.json";

// Every rule of the table that holds for the style, by the key it governs.
using ControlNeeds = std::map<uint32_t, std::vector<Condition>>;

// Reads the table's text for the device ("camera", "dome") and matches its
// names to the style's keys and choices. False with the reason for a text
// that is not the table or names a key the style lacks. A choice the style
// lacks is left out and named in p_vecMissing: the ISP narrows a style's
// choices to what it can do (a dome without gain priority).
bool readControlNeeds(const std::string& p_strText, const std::string& p_strDevice,
                      const StyleModel& p_objStyle, ControlNeeds& p_mapOut,
                      std::vector<std::string>& p_vecMissing, std::string& p_strWhy);

// Marks each parameter inactive whose conditions its current values do not meet.
void markInactive(const ControlNeeds& p_mapNeeds, std::vector<StyleParam>& p_vecParams);

// "applies when exposure_mode is manual or shutter_priority", in the keys' and choices' names.
std::string needsText(const std::vector<Condition>& p_vecNeeds,
                      const std::vector<StyleParam>& p_vecParams);

}  // namespace sensorctl

#endif
