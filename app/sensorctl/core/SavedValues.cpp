/*
 * Works out what a boot would load for the scheme in force, by starting from the style's factory
 * values and laying the scheme's flash row over them.
 */
#include "SavedValues.h"

#include "FlashRow.h"
#include "ISensorController.h"
#include "sensor.h"

namespace sensorctl {

SavedValues readSavedValues(ISensorController& p_objCtrl,
                            const std::vector<StyleParam>& p_vecParams) {
    SavedValues stSaved;
    p_objCtrl.getParamScheme(stSaved.scheme);
    stSaved.factory = stSaved.scheme < 0 || (u32)stSaved.scheme >= g_stSysConf.nSchemeSum;
    for (const StyleParam& stParam : p_vecParams) {
        // A parameter without the value needed gets no entry.
        if (stSaved.factory ? stParam.current.has_value() : stParam.factory.has_value())
            stSaved.values[stParam.id] = stSaved.factory ? *stParam.current : *stParam.factory;
    }
    if (stSaved.factory) return stSaved;
    if (std::optional<std::vector<KeyVal>> optRow = flashRow((uint32_t)stSaved.scheme))
        for (const KeyVal& stPair : *optRow) {
            auto it = stSaved.values.find(stPair.key);
            // Keys outside the style are passed over; without a row the factory values stand.
            if (it != stSaved.values.end()) it->second = (int32_t)stPair.value;
        }
    return stSaved;
}

}  // namespace sensorctl
