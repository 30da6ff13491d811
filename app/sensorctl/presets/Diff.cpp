/*
 * Lists where the camera's parameters differ from a preset, the factory set or the files on flash,
 * one text line per difference. The camera's rows are all read first, under a SchemeHold that
 * fixes the mode and puts mode and scheme back on every return. Each row is then matched key by
 * key with the row from the chosen source. A preset is read by the rules that import uses, so a
 * value import would refuse ends the comparison with a reason.
 */
#include "FlashRow.h"
#include "ISensorController.h"
#include "Presets.h"
#include "StyleText.h"

namespace sensorctl::presets {

namespace {

const char* sourceName(DiffSource p_eSource) {
    switch (p_eSource) {
        case DiffSource::File:
            return "file";
        case DiffSource::Factory:
            return "factory";
        case DiffSource::Flash:
            return "flash";
    }
    return "";
}

// The preset's values of the keys this camera has, read as import applies
// them; false with the reason for a value that import would refuse.
bool presetRow(const StyleModel& p_objStyle, const Preset& p_stPreset, uint32_t p_nScheme,
               std::optional<Row>& p_optRow, Reason& p_stWhy) {
    // A preset without this scheme leaves p_optRow empty and still returns true; the caller turns
    // that into a "not in the file" line. If the scheme is listed twice, the later entry replaces
    // the earlier.
    for (const PresetScheme& stScheme : p_stPreset.schemes) {
        if (stScheme.scheme != p_nScheme) continue;
        // These pairs come first, and valueOf returns the first match, so they win over the same
        // key among the values.
        Row vecRow = schemeKeys(stScheme);
        for (const PresetValue& stValue : stScheme.values) {
            const StyleParam* pParam = p_objStyle.find(stValue.id);
            // Keys this camera lacks or knows as something else are passed over, as import skips
            // them.
            if (!pParam || !sameKey(*pParam, stValue)) continue;
            uint32_t nValue = 0;
            if (!readValue(*pParam, stValue, nValue, p_stWhy)) {
                p_stWhy = because(Why::InSchemeKey,
                                  {{"scheme", std::to_string(p_nScheme)},
                                   {"key", keyLabel(p_objStyle, stValue.id)}},
                                  p_stWhy);
                return false;
            }
            vecRow.push_back({stValue.id, nValue});
        }
        p_optRow = std::move(vecRow);
    }
    return true;
}

}  // namespace

DiffResult diffPreset(ISensorController& p_objCtrl, const StyleModel& p_objStyle,
                      const DiffOptions& p_stOptions) {
    DiffResult stResult;
    // The preset is dereferenced further down, so a file comparison without one must end here,
    // before the camera is touched.
    if (p_stOptions.source == DiffSource::File && !p_stOptions.preset) {
        stResult.why = because(Why::NoPresetToCompare);
        return stResult;
    }
    SchemeHold objHold(p_objCtrl);
    std::vector<uint32_t> vecSchemes;
    if (p_stOptions.all) {
        for (uint32_t i = 0; i < schemeSum(); ++i) vecSchemes.push_back(i);
    } else if (objHold.scheme() >= 0) {
        vecSchemes.push_back((uint32_t)objHold.scheme());
    } else {
        stResult.why = because(Why::NoSchemeInForce);
        return stResult;
    }
    const char* szOther = sourceName(p_stOptions.source);
    std::vector<std::pair<uint32_t, Row>> vecCamera;
    vecCamera.reserve(vecSchemes.size());
    for (uint32_t nScheme : vecSchemes) vecCamera.emplace_back(nScheme, objHold.row((int)nScheme));
    // Read once, since the same factory row serves every scheme. Its number is the one just past
    // the last scheme.
    const Row vecFactory =
        p_stOptions.source == DiffSource::Factory ? objHold.row((int)schemeSum()) : Row();
    for (const auto& [nScheme, vecRow] : vecCamera) {
        // The scheme in force can itself be the factory set, so the label allows for it.
        const std::string strScheme = nScheme == schemeSum() ? std::string("factory set")
                                                             : "scheme " + std::to_string(nScheme);
        std::optional<Row> optOther;
        if (p_stOptions.source == DiffSource::Factory) optOther = vecFactory;
        if (p_stOptions.source == DiffSource::Flash) optOther = flashRow(nScheme);
        if (p_stOptions.source == DiffSource::File &&
            !presetRow(p_objStyle, *p_stOptions.preset, nScheme, optOther, stResult.why))
            return stResult;
        if (!optOther) {
            stResult.lines.push_back(strScheme + ": not in the " + szOther);
            continue;
        }
        for (const KeyVal& stPair : vecRow) {
            const std::optional<uint32_t> optValue = valueOf(*optOther, stPair.key);
            // Only keys that both sides hold are compared. Camera 5 against 7 gives a line; a key
            // missing from the other side gives none.
            if (!optValue || *optValue == stPair.value) continue;
            stResult.lines.push_back(strScheme + " " + keyLabel(p_objStyle, stPair.key) +
                                     ": camera " + valueText(p_objStyle, stPair.key, stPair.value) +
                                     ", " + szOther + " " +
                                     valueText(p_objStyle, stPair.key, *optValue));
        }
    }
    stResult.ok = true;
    return stResult;
}

}  // namespace sensorctl::presets
