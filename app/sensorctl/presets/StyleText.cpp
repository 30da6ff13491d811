/*
 * Turns a preset's keys and values into report text, and reads its values back against a camera's
 * style. Keys are looked up in the style by id, and a label falls back to the bare number when the
 * style has no name for it. Reading goes through parseValue or checkValue, so the style's own
 * rules decide what is accepted. Nothing here keeps state between calls.
 */
#include "StyleText.h"

#include "ISensorController.h"
#include "sensor.h"

namespace sensorctl::presets {

std::string keyLabel(const StyleModel& p_objStyle, uint32_t p_nKey) {
    const StyleParam* pParam = p_objStyle.find(p_nKey);
    if (!pParam || pParam->name.empty()) return "key " + std::to_string(p_nKey);
    return pParam->name + " (" + std::to_string(p_nKey) + ")";
}

std::string valueText(const StyleModel& p_objStyle, uint32_t p_nKey, uint32_t p_nValue) {
    return describeValue(p_objStyle.find(p_nKey), (int32_t)p_nValue);
}

std::optional<std::string> choiceName(const StyleModel& p_objStyle, uint32_t p_nKey,
                                      uint32_t p_nValue) {
    if (const StyleParam* pParam = p_objStyle.find(p_nKey))
        for (const Choice& stChoice : pParam->choices)
            if (stChoice.index == (int64_t)p_nValue && !stChoice.name.empty()) return stChoice.name;
    return {};
}

bool readValue(const StyleParam& p_stParam, const PresetValue& p_stValue, uint32_t& p_nValue,
               Reason& p_stWhy) {
    if (p_stValue.choice) return parseValue(&p_stParam, *p_stValue.choice, p_nValue, p_stWhy);
    // The module prints values signed; a range above INT32_MAX reads them unsigned.
    if (checkValue(&p_stParam, (int32_t)p_stValue.value, p_nValue, p_stWhy)) return true;
    // The signed attempt's reason stays in p_stWhy and this one is dropped. For 4294967295 the
    // first check sees -1, and only if that fails is the number tried as it stands.
    Reason strUnsigned;
    return p_stValue.value > INT32_MAX &&
           checkValue(&p_stParam, p_stValue.value, p_nValue, strUnsigned);
}

std::string deviceTypeName(int p_nType) {
    if (p_nType == DEVICE_TYPE_CAMERA) return "a camera";
    if (p_nType == DEVICE_TYPE_DOME) return "a dome";
    return "device type " + std::to_string(p_nType);
}

bool sameKey(const StyleParam& p_stParam, const PresetValue& p_stValue) {
    // A name missing on either side counts as agreement, leaving the id to decide.
    return p_stValue.name.empty() || p_stParam.name.empty() || p_stValue.name == p_stParam.name;
}

Row schemeKeys(const PresetScheme& p_stScheme) {
    const Window& w = p_stScheme.window;
    return {{KEY_SCHEME_ENABLE, p_stScheme.enabled ? 1u : 0u},
            {KEY_SCHEME_START_HOUR, w.startHour},
            {KEY_SCHEME_START_MIN, w.startMinute},
            {KEY_SCHEME_END_HOUR, w.endHour},
            {KEY_SCHEME_END_MIN, w.endMinute}};
}

}  // namespace sensorctl::presets
