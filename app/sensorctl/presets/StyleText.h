// Keys and values as a person reads them in the presets' reports.
#ifndef SENSORCTL_STYLETEXT_H
#define SENSORCTL_STYLETEXT_H

#include <stdint.h>

#include <string>

#include "CameraRows.h"
#include "SensorSchemeKeys.h"
#include "Preset.h"
#include "StyleModel.h"

namespace sensorctl::presets {

// The style's name of the key with its id, "brightness (34)", or "key 34".
std::string keyLabel(const StyleModel& p_objStyle, uint32_t p_nKey);
// The value as the module prints it (signed), with its choice's name.
std::string valueText(const StyleModel& p_objStyle, uint32_t p_nKey, uint32_t p_nValue);
// The name of the choice the value stands for, if the key has a named one.
std::optional<std::string> choiceName(const StyleModel& p_objStyle, uint32_t p_nKey,
                                      uint32_t p_nValue);

// A preset's value read against this camera's style, as import applies it and
// diff compares it: the choice's name first where one is given, since another
// layout may number its choices otherwise. False with the reason.
bool readValue(const StyleParam& p_stParam, const PresetValue& p_stValue, uint32_t& p_nValue,
               Reason& p_stWhy);

// "a camera", "a dome", or the type's number for another.
std::string deviceTypeName(int p_nType);

// Whether the camera's key of that id is the preset's: another layout may give
// an id to another setting, so a name that both give must agree.
bool sameKey(const StyleParam& p_stParam, const PresetValue& p_stValue);

// The five scheme keys (enable, window) of a preset's scheme, in row order.
Row schemeKeys(const PresetScheme& p_stScheme);

}  // namespace sensorctl::presets

#endif
