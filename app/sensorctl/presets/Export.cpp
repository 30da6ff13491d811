/*
 * Builds a Preset from the camera: identity and key layout first, then each scheme's window and
 * values. Every scheme is read both from the module's memory and from flash, because the preset
 * also lists which schemes have unsaved changes. The saved option picks which of the two is
 * exported. A SchemeHold keeps the mode fixed while rows are read and undoes the switching on
 * return.
 */
#include "FlashRow.h"
#include "ISensorController.h"
#include "Presets.h"
#include "StyleText.h"
#include "SystemInfoParser.h"
#include "DeviceRootPath.h"
#include "sensor.h"

namespace sensorctl::presets {

namespace {

bool differs(const Row& p_vecMemory, const Row& p_vecFlash) {
    // A key missing from flash gives an empty optional, which never equals a value, so it counts
    // as a difference. Keys found only on flash are not noticed.
    for (const KeyVal& stPair : p_vecMemory)
        if (valueOf(p_vecFlash, stPair.key) != stPair.value) return true;
    return false;
}

PresetScheme schemeOf(const StyleModel& p_objStyle, uint32_t p_nScheme, const Row& p_vecRow) {
    PresetScheme stScheme;
    stScheme.scheme = p_nScheme;
    stScheme.enabled = valueOf(p_vecRow, KEY_SCHEME_ENABLE).value_or(0) != 0;
    Window& w = stScheme.window;
    w.startHour = valueOf(p_vecRow, KEY_SCHEME_START_HOUR).value_or(0);
    w.startMinute = valueOf(p_vecRow, KEY_SCHEME_START_MIN).value_or(0);
    w.endHour = valueOf(p_vecRow, KEY_SCHEME_END_HOUR).value_or(0);
    w.endMinute = valueOf(p_vecRow, KEY_SCHEME_END_MIN).value_or(0);
    for (const KeyVal& stPair : p_vecRow) {
        // These keys travel in the enabled and window fields; import refuses a preset that has
        // them among its values.
        if (isSchemeKey(stPair.key)) continue;
        const StyleParam* pParam = p_objStyle.find(stPair.key);
        stScheme.values.push_back({stPair.key, pParam ? pParam->name : "", stPair.value,
                                   choiceName(p_objStyle, stPair.key, stPair.value)});
    }
    return stScheme;
}

}  // namespace

bool exportPreset(ISensorController& p_objCtrl, const StyleModel& p_objStyle,
                  const ExportOptions& p_stOptions, Preset& p_stPreset, std::string& p_strWhy) {
    Preset stPreset;
    stPreset.deviceType = g_stSysConf.nDeviceType;
    MachineInfo objInfo;
    if (SystemInfoParser::parseMachineInfo(
            sns_path("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), objInfo))
        stPreset.product = objInfo.getHardwareModel();
    p_objCtrl.getCameraVerInf(stPreset.module);
    stPreset.saved = p_stOptions.saved;
    // find gives one entry per id, so comparing addresses keeps a repeated id from entering the
    // layout twice.
    for (const StyleParam& stParam : p_objStyle.params())
        if (p_objStyle.find(stParam.id) == &stParam)
            stPreset.layout.push_back({stParam.id, stParam.name});

    SchemeHold objHold(p_objCtrl);
    stPreset.automatic = objHold.automatic();
    stPreset.current = objHold.scheme();
    for (uint32_t i = 0; i < schemeSum(); ++i) {
        const Row vecMemory = objHold.row((int)i);
        const std::optional<Row> optFlash = flashRow(i);
        // A scheme without a readable flash file counts as unsaved too.
        if (!optFlash || differs(vecMemory, *optFlash)) stPreset.unsaved.push_back(i);
        if (p_stOptions.saved && !optFlash) {
            p_strWhy = "scheme " + std::to_string(i) + " has no readable file on flash";
            return false;
        }
        stPreset.schemes.push_back(
            schemeOf(p_objStyle, i, p_stOptions.saved ? *optFlash : vecMemory));
    }
    // Handed over only when complete; a failed export leaves the caller's preset as it was.
    p_stPreset = std::move(stPreset);
    return true;
}

}  // namespace sensorctl::presets
