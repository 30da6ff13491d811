// The typed API as JSON: each request one line {"op": NAME, "args": [...]},
// each answer one line, the Result as {"value": ..., "error": {...}}. Attached
// clients speak it to the owner of the root; the change events use its forms.
#ifndef SENSORCTL_APIWIRE_H
#define SENSORCTL_APIWIRE_H

#include <nlohmann/json.hpp>

#include "Api.h"

namespace nlohmann {

template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& p_json, const std::optional<T>& p_opt) {
        p_json = p_opt ? json(*p_opt) : json();
    }
    static void from_json(const json& p_json, std::optional<T>& p_opt) {
        if (p_json.is_null())
            p_opt.reset();
        else
            p_opt = p_json.get<T>();
    }
};

}  // namespace nlohmann

namespace isp_picture {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ZoneStats, zone, pixels, mean, u, v, colourfulness, sharpness,
                                   noise, x, y)

}  // namespace isp_picture

namespace sensorctl {

// Runs one request on the API; a request that does not fit its operation is
// answered with an error, never thrown.
nlohmann::json dispatch(Api& p_objApi, const nlohmann::json& p_request);

// The data of a change event, in the form Api.h documents.
nlohmann::json changeData(const Change& p_stChange);

void to_json(nlohmann::json& p_json, const Reason& p_stReason);
void from_json(const nlohmann::json& p_json, Reason& p_stReason);
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Error, op, key, reason, result, message, why)

template <class T>
void to_json(nlohmann::json& p_json, const Result<T>& p_res) {
    p_json = {{"value", p_res.value}};
    if (p_res.error) p_json["error"] = *p_res.error;
}

template <class T>
void from_json(const nlohmann::json& p_json, Result<T>& p_res) {
    p_json.at("value").get_to(p_res.value);
    p_res.error.reset();
    if (p_json.contains("error")) p_res.error = p_json["error"].get<Error>();
}

void to_json(nlohmann::json& p_json, const Done&);
void from_json(const nlohmann::json& p_json, Done&);

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Given, number, text)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Pair, key, value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KeyValue, id, name, value, shown)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GetOutcome, values, failed)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SetOutcome, applied, refused, inactive)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FlushOutcome, scheme, factory)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SchemeState, scheme, factory, automatic)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ClockTime, hour, minute, second)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ClockState, time, simulated)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LensState, axis, move, position, ratio, moving)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LogLines, entries, next, missed)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DebugState, level, abort)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Choice, index, name)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Condition, key, values, negated)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StyleParam, id, name, shownName, type, tab, styleValue, current,
                                   factory, range, choices, needs, inactive)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SchemeWindow, scheme, enabled, startHour, startMinute, endHour,
                                   endMinute, valid, fault, covers)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SchemeReport, automatic, current, judged, schemeSum, time,
                                   simulatedClock, windows, reason)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SnapshotAsk, width, height, jpeg, stats)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Snapshot, width, height, jpeg, zones, level, night)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(UserChange, name, password)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PresetExport, text, product, unsaved, schemes)
// A preset's text travels as hex: a file that is not UTF-8 must reach the
// owner's check byte for byte.
void to_json(nlohmann::json& p_json, const PresetImportRequest& p_stRequest);
void from_json(const nlohmann::json& p_json, PresetImportRequest& p_stRequest);
void to_json(nlohmann::json& p_json, const PresetDiffRequest& p_stRequest);
void from_json(const nlohmann::json& p_json, PresetDiffRequest& p_stRequest);
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PresetChange, scheme, id, before, after, line)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PresetImport, product, skipped, changes, written, refused)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StatusReport, sensorType, started, root, device, detail,
                                   sensorFile, version, dnMode, zoomPosition, zoomRatio, ownerPid,
                                   ownerRole, schemes)

}  // namespace sensorctl

#endif
