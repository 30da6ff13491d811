/*
 * Builds JSON values from the style parameters and reports, without any input or output of its
 * own. The overloads of toJson nest: the status report takes in the scheme report, which lists its
 * windows. Nested brace lists become objects when each element is a pair led by a string, and
 * arrays otherwise, so the shape of the braces decides the shape of the output.
 */
#include "Json.h"

#include "SchemeWindow.h"

namespace sensorctl {

using nlohmann::json;

json toJson(const StyleParam& p_stParam) {
    // current and factory start as null, so both fields are present even without a value. Range,
    // choices and needs are left out when there are none.
    json j = {{"id", p_stParam.id},   {"name", p_stParam.name}, {"type", p_stParam.type},
              {"tab", p_stParam.tab}, {"current", nullptr},     {"factory", nullptr}};
    if (p_stParam.current) j["current"] = *p_stParam.current;
    if (p_stParam.factory) j["factory"] = *p_stParam.factory;
    if (p_stParam.range)
        j["range"] = {{"min", p_stParam.range->first}, {"max", p_stParam.range->second}};
    if (!p_stParam.choices.empty()) {
        json choices = json::array();
        for (const Choice& stChoice : p_stParam.choices)
            choices.push_back({{"index", stChoice.index}, {"name", stChoice.name}});
        j["choices"] = choices;
    }
    if (!p_stParam.needs.empty()) {
        json needs = json::array();
        // A negated condition on key 5 with values {1, 2} becomes {"key": 5, "not": [1, 2]}:
        // numbers where the rules table has names.
        for (const Condition& c : p_stParam.needs)
            needs.push_back({{"key", c.key}, {c.negated ? "not" : "is", c.values}});
        j["needs"] = needs;
        // Written only along with needs, so a reader must allow for its absence.
        j["inactive"] = p_stParam.inactive;
    }
    return j;
}

json toJson(const SchemeReport& p_stReport) {
    json windows = json::array();
    // start and end go out as [hour, minute] arrays, such as [8, 5], not as clock text.
    for (const SchemeWindow& stWin : p_stReport.windows)
        windows.push_back({{"scheme", stWin.scheme},
                           {"enabled", stWin.enabled},
                           {"start", {stWin.startHour, stWin.startMinute}},
                           {"end", {stWin.endHour, stWin.endMinute}},
                           {"valid", stWin.valid},
                           {"fault", stWin.fault},
                           {"covers", stWin.covers}});
    return {{"mode", p_stReport.automatic ? "auto" : "fixed"},
            {"current", p_stReport.current},
            {"judged", p_stReport.judged},
            {"factory", p_stReport.schemeSum},
            {"time", formatClock(p_stReport.time)},
            {"clock", p_stReport.simulatedClock ? "simulated" : "real"},
            {"windows", windows},
            {"reason", p_stReport.reason}};
}

json toJson(const StatusReport& p_stReport) {
    // The zoom ratio is divided by 1000.0, so 2500 goes out as 2.5.
    return {
        {"sensor_type", p_stReport.sensorType},
        {"started", p_stReport.started},
        {"root", p_stReport.root},
        {"device", p_stReport.device},
        {"detail", p_stReport.detail},
        {"sensor_file", p_stReport.sensorFile},
        {"version", p_stReport.version},
        {"dn_mode", p_stReport.dnMode},
        {"zoom", {{"position", p_stReport.zoomPosition}, {"ratio", p_stReport.zoomRatio / 1000.0}}},
        {"owner", {{"pid", p_stReport.ownerPid}, {"role", p_stReport.ownerRole}}},
        {"schemes", toJson(p_stReport.schemes)}};
}

json windowRuleJson() {
    // keys is read by position, so its order must not change.
    return {{"enable", kSchemeKeys[0]},
            {"keys", {kSchemeKeys[1], kSchemeKeys[2], kSchemeKeys[3], kSchemeKeys[4]}},
            {"dayEnd", kDayEnd},
            {"lastMinute", kLastMinute}};
}

}  // namespace sensorctl
