#include "SavedValues.h"

#include <vector>

#include "CameraRows.h"
#include "ISensorController.h"
#include "SensorFile.h"
#include "StyleModel.h"
#include "sensor.h"

namespace sensorctl {

SavedValues readSavedValues(ISensorController& p_objCtrl, const StyleModel& p_objStyle) {
    SavedValues stSaved;
    p_objCtrl.getParamScheme(stSaved.scheme);
    stSaved.factory = stSaved.scheme < 0 || (u32)stSaved.scheme >= g_stSysConf.nSchemeSum;
    for (const StyleParam& stParam : p_objStyle.params()) {
        if (stSaved.factory ? stParam.current.has_value() : stParam.factory.has_value())
            stSaved.values[stParam.id] = stSaved.factory ? *stParam.current : *stParam.factory;
    }
    if (stSaved.factory) return stSaved;
    // Not SchemeHold::flashRow: that refuses a file cut inside a record, while a
    // boot still takes its whole records, and these are the values a boot loads.
    std::string strPath = presets::SchemeHold::schemePath((uint32_t)stSaved.scheme);
    const INT64 nLen = presets::SchemeHold::savedLength(strPath);
    if (nLen < (INT64)sizeof(KeyVal)) return stSaved;
    std::vector<KeyVal> vecPairs((size_t)nLen / sizeof(KeyVal));
    keyValFromFile(&strPath[0], vecPairs.data(), (u32)vecPairs.size());
    for (const KeyVal& stPair : vecPairs) {
        auto it = stSaved.values.find(stPair.key);
        if (it != stSaved.values.end()) it->second = (int32_t)stPair.value;
    }
    return stSaved;
}

}  // namespace sensorctl
