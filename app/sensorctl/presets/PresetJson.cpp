#include <nlohmann/json.hpp>

#include "JsonReader.h"
#include "Preset.h"
#include "SchemeWindow.h"
#include "TXFile.h"

namespace sensorctl::presets {

using nlohmann::json;
// Written in the order a person reads it: what it is first, the values last.
using ordered = nlohmann::ordered_json;

namespace {

// Deeper than any member of the format; a deeper text is refused while it is
// read, long before its nesting could cost stack.
const int kMaxDepth = 8;

struct Refusal {
    Reason why;
};

[[noreturn]] void refuse(Why p_eWhy, std::map<std::string, std::string> p_mapArgs = {}) {
    throw Refusal{because(p_eWhy, std::move(p_mapArgs))};
}

// "schemes[0].values[2].value is string, not a whole number"
[[noreturn]] void refuseType(Why p_eWhy, const std::string& p_strWhere, const char* p_szName,
                             const json& p_j) {
    refuse(p_eWhy, {{"place", p_strWhere + "." + p_szName}, {"type", p_j.type_name()}});
}

// The place of a parse error in a person's terms.
Reason syntaxFault(const json::parse_error& p_e, const std::string& p_strText) {
    const size_t nAt = std::min<size_t>(p_e.byte ? p_e.byte - 1 : 0, p_strText.size());
    size_t nLine = 1, nColumn = 1;
    for (size_t i = 0; i < nAt; ++i, ++nColumn)
        if (p_strText[i] == '\n') ++nLine, nColumn = 0;
    const std::map<std::string, std::string> mapPlace = {{"line", std::to_string(nLine)},
                                                         {"column", std::to_string(nColumn)}};
    if (std::string(p_e.what()).find("UTF-8") != std::string::npos)
        return because(Why::JsonNotUtf8, mapPlace);
    if (nAt >= p_strText.size()) return because(Why::JsonEnds, mapPlace);
    return because(Why::JsonUnexpected, mapPlace);
}

const json& member(const json& p_j, const char* p_szName, const std::string& p_strWhere) {
    if (!p_j.is_object()) refuse(Why::PresetNotObject, {{"place", p_strWhere}});
    auto it = p_j.find(p_szName);
    if (it == p_j.end()) refuse(Why::PresetLacks, {{"place", p_strWhere}, {"name", p_szName}});
    return *it;
}

std::string text(const json& p_j, const char* p_szName, const std::string& p_strWhere) {
    const json& j = member(p_j, p_szName, p_strWhere);
    if (!j.is_string()) refuseType(Why::PresetNotText, p_strWhere, p_szName, j);
    return j.get<std::string>();
}

int64_t number(const json& p_j, const char* p_szName, const std::string& p_strWhere, int64_t p_nMin,
               int64_t p_nMax) {
    const json& j = member(p_j, p_szName, p_strWhere);
    if (!j.is_number_integer()) refuseType(Why::PresetNotNumber, p_strWhere, p_szName, j);
    const bool bUnsigned = j.is_number_unsigned();
    const int64_t nValue =
        bUnsigned ? (int64_t)std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX) : j.get<int64_t>();
    if (nValue < p_nMin || nValue > p_nMax)
        refuse(Why::PresetOutside, {{"place", p_strWhere + "." + p_szName},
                                    {"value", j.dump()},
                                    {"min", std::to_string(p_nMin)},
                                    {"max", std::to_string(p_nMax)}});
    return nValue;
}

bool flag(const json& p_j, const char* p_szName, const std::string& p_strWhere) {
    const json& j = member(p_j, p_szName, p_strWhere);
    if (!j.is_boolean()) refuseType(Why::PresetNotFlag, p_strWhere, p_szName, j);
    return j.get<bool>();
}

const json& list(const json& p_j, const char* p_szName, const std::string& p_strWhere) {
    const json& j = member(p_j, p_szName, p_strWhere);
    if (!j.is_array()) refuseType(Why::PresetNotList, p_strWhere, p_szName, j);
    return j;
}

void readTime(const json& p_j, const char* p_szName, const std::string& p_strWhere, bool p_bEnd,
              uint32_t& p_nHour, uint32_t& p_nMinute) {
    const std::string strTime = text(p_j, p_szName, p_strWhere);
    if (!parseTime(strTime, p_nHour, p_nMinute) || !isTimeOfDay(p_nHour, p_nMinute, p_bEnd))
        refuse(Why::PresetNotTime, {{"place", p_strWhere + "." + p_szName},
                                    {"text", strTime},
                                    {"last", p_bEnd ? "24:00" : "23:59"}});
}

PresetScheme readScheme(const json& p_j, const std::string& p_strWhere) {
    PresetScheme stScheme;
    stScheme.scheme = (uint32_t)number(p_j, "scheme", p_strWhere, 0, 255);
    stScheme.enabled = flag(p_j, "enabled", p_strWhere);
    const json& jWin = member(p_j, "window", p_strWhere);
    readTime(jWin, "start", p_strWhere + ".window", false, stScheme.window.startHour,
             stScheme.window.startMinute);
    readTime(jWin, "end", p_strWhere + ".window", true, stScheme.window.endHour,
             stScheme.window.endMinute);
    const json& jValues = list(p_j, "values", p_strWhere);
    for (size_t i = 0; i < jValues.size(); ++i) {
        const std::string strWhere = p_strWhere + ".values[" + std::to_string(i) + "]";
        PresetValue stValue;
        stValue.id = (uint32_t)number(jValues[i], "id", strWhere, 0, UINT32_MAX);
        stValue.name = text(jValues[i], "name", strWhere);
        // The module's pair lists print values signed: both readings are one value.
        stValue.value = (uint32_t)number(jValues[i], "value", strWhere, INT32_MIN, UINT32_MAX);
        if (jValues[i].contains("choice")) stValue.choice = text(jValues[i], "choice", strWhere);
        // Applied in turn, a second value of a key would silently win.
        for (size_t k = 0; k < i; ++k)
            if (stScheme.values[k].id == stValue.id)
                refuse(Why::PresetKeyTwice, {{"place", strWhere},
                                             {"key", std::to_string(stValue.id)},
                                             {"other", std::to_string(k)}});
        stScheme.values.push_back(std::move(stValue));
    }
    return stScheme;
}

void readDocument(const json& p_j, Preset& p_stPreset) {
    if (!p_j.is_object()) refuse(Why::PresetNotDocument);
    if (text(p_j, "format", "the document") != kFormatName)
        refuse(Why::PresetFormat, {{"format", kFormatName}});
    p_stPreset.version = (int)number(p_j, "version", "the document", 1, INT32_MAX);
    if (p_stPreset.version > kFormatVersion)
        refuse(Why::PresetNewer, {{"version", std::to_string(p_stPreset.version)},
                                  {"read", std::to_string(kFormatVersion)}});
    const json& jDevice = member(p_j, "device", "the document");
    p_stPreset.deviceType = (int)number(jDevice, "type", "device", INT32_MIN, INT32_MAX);
    p_stPreset.product = text(jDevice, "product", "device");
    p_stPreset.module = text(jDevice, "module", "device");
    p_stPreset.saved = flag(p_j, "saved", "the document");
    const json& jUnsaved = list(p_j, "unsaved", "the document");
    for (const json& j : jUnsaved) {
        if (!j.is_number_unsigned()) refuse(Why::PresetUnsaved, {{"value", j.dump()}});
        p_stPreset.unsaved.push_back(j.get<uint32_t>());
    }
    const json& jLayout = list(p_j, "layout", "the document");
    for (size_t i = 0; i < jLayout.size(); ++i) {
        const std::string strWhere = "layout[" + std::to_string(i) + "]";
        p_stPreset.layout.push_back({(uint32_t)number(jLayout[i], "id", strWhere, 0, UINT32_MAX),
                                     text(jLayout[i], "name", strWhere)});
    }
    const std::string strMode = text(p_j, "mode", "the document");
    if (strMode != "auto" && strMode != "fixed") refuse(Why::PresetMode, {{"mode", strMode}});
    p_stPreset.automatic = strMode == "auto";
    p_stPreset.current = (int)number(p_j, "current", "the document", -1, 256);
    const json& jSchemes = list(p_j, "schemes", "the document");
    for (size_t i = 0; i < jSchemes.size(); ++i) {
        p_stPreset.schemes.push_back(readScheme(jSchemes[i], "schemes[" + std::to_string(i) + "]"));
        for (size_t k = 0; k < i; ++k)
            if (p_stPreset.schemes[k].scheme == p_stPreset.schemes[i].scheme)
                refuse(Why::PresetSchemeTwice,
                       {{"scheme", std::to_string(p_stPreset.schemes[i].scheme)}});
    }
}

}  // namespace

bool isTimeOfDay(uint32_t p_nHour, uint32_t p_nMinute, bool p_bEnd) {
    return (p_nHour <= 23 && p_nMinute <= 59) || (p_bEnd && p_nHour == 24 && p_nMinute == 0);
}

// Two digits each: the scheme keys hold hours and minutes below 100.
bool parseTime(const std::string& p_strText, uint32_t& p_nHour, uint32_t& p_nMinute) {
    // The length is tested first, so the fixed positions below exist. "07:30" gives 0 * 10 + 7 and
    // 3 * 10 + 0; "7:30" is refused, and "24:00" is accepted as a window's end. The outputs change
    // only on success.
    if (p_strText.size() != 5 || p_strText[2] != ':') return false;
    for (size_t i : {0, 1, 3, 4})
        if (p_strText[i] < '0' || p_strText[i] > '9') return false;
    p_nHour = (uint32_t)((p_strText[0] - '0') * 10 + (p_strText[1] - '0'));
    p_nMinute = (uint32_t)((p_strText[3] - '0') * 10 + (p_strText[4] - '0'));
    return true;
}

std::string writePreset(const Preset& p_stPreset) {
    ordered jLayout = ordered::array();
    for (const PresetKey& stKey : p_stPreset.layout)
        jLayout.push_back({{"id", stKey.id}, {"name", stKey.name}});
    ordered jSchemes = ordered::array();
    for (const PresetScheme& stScheme : p_stPreset.schemes) {
        ordered jValues = ordered::array();
        for (const PresetValue& stValue : stScheme.values) {
            ordered jValue = {{"id", stValue.id}, {"name", stValue.name}, {"value", stValue.value}};
            if (stValue.choice) jValue["choice"] = *stValue.choice;
            jValues.push_back(std::move(jValue));
        }
        const Window& w = stScheme.window;
        jSchemes.push_back(
            {{"scheme", stScheme.scheme},
             {"enabled", stScheme.enabled},
             {"window",
              {{"start", hhmm(w.startHour, w.startMinute)}, {"end", hhmm(w.endHour, w.endMinute)}}},
             {"values", std::move(jValues)}});
    }
    ordered j = {{"format", kFormatName},
                 {"version", p_stPreset.version},
                 {"device",
                  {{"type", p_stPreset.deviceType},
                   {"product", p_stPreset.product},
                   {"module", p_stPreset.module}}},
                 {"saved", p_stPreset.saved},
                 {"unsaved", p_stPreset.unsaved},
                 {"layout", std::move(jLayout)},
                 {"mode", p_stPreset.automatic ? "auto" : "fixed"},
                 {"current", p_stPreset.current},
                 {"schemes", std::move(jSchemes)}};
    return j.dump(2) + "\n";
}

bool readPreset(const std::string& p_strText, Preset& p_stPreset, Reason& p_stWhy) {
    if (p_strText.size() > kMaxPresetBytes) {
        p_stWhy = because(Why::PresetTooLarge, {{"most", std::to_string(kMaxPresetBytes)}});
        return false;
    }
    try {
        const json j = readJson(p_strText, kMaxDepth);
        Preset stPreset;
        readDocument(j, stPreset);
        p_stPreset = std::move(stPreset);
        return true;
    } catch (const JsonRefusal& e) {
        p_stWhy = e.kind == JsonRefusal::Twice
                      ? because(Why::PresetMemberTwice, {{"place", e.place}})
                      : because(Why::PresetTooDeep, {{"most", std::to_string(kMaxDepth)}});
    } catch (const Refusal& e) {
        p_stWhy = e.why;
    } catch (const json::parse_error& e) {
        p_stWhy = syntaxFault(e, p_strText);
    } catch (const json::exception&) {
        p_stWhy = because(Why::NotJson);
    }
    return false;
}

bool readPresetText(const std::string& p_strPath, std::string& p_strText, std::string& p_strWhy) {
    TXFile objFile;
    if (!objFile.open(p_strPath.c_str())) {
        p_strWhy = "cannot read \"" + p_strPath + "\" (missing, or not a regular file)";
        return false;
    }
    const int64_t nLen = objFile.getLength();
    if (nLen < 0 || (uint64_t)nLen > kMaxPresetBytes) {
        p_strWhy = "\"" + p_strPath + "\" is larger than a preset can be (" +
                   std::to_string(kMaxPresetBytes) + " bytes)";
        return false;
    }
    p_strText.assign((size_t)nLen, '\0');
    if (objFile.read(p_strText.data(), (uint32_t)nLen) != nLen) {
        p_strWhy = "cannot read \"" + p_strPath + "\"";
        return false;
    }
    return true;
}

}  // namespace sensorctl::presets
