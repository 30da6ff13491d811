/*
 * Turns a JSON table of rules into conditions between parameters and judges them by current
 * values. readControlNeeds resolves the table's names against the style, so that the conditions
 * hold only key numbers and choice indexes. markInactive copies them into the parameters they
 * govern and sets the inactive flag. needsText goes the other way and words a parameter's
 * conditions with the names found in the list.
 */
#include "ControlNeeds.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace sensorctl {

namespace {

using nlohmann::json;

const StyleParam* byName(const StyleModel& p_objStyle, const std::string& p_strName) {
    for (const StyleParam& stParam : p_objStyle.params())
        if (stParam.name == p_strName) return &stParam;
    return nullptr;
}

Condition conditionOf(const json& p_j, const StyleModel& p_objStyle, const std::string& p_strFor,
                      std::vector<std::string>& p_vecMissing) {
    const std::string strKey = p_j.at("key").get<std::string>();
    const StyleParam* pParam = byName(p_objStyle, strKey);
    // An unknown key throws and so ends the whole read, while an unknown choice below is only
    // noted and left out.
    if (!pParam)
        throw std::runtime_error(p_strFor + " depends on " + strKey + ", which the style lacks");
    Condition stCondition;
    stCondition.key = pParam->id;
    // "not" is taken when present; otherwise "is" must be there, or at() throws. With "manual" at
    // index 1, "is": ["manual"] gives values {1} and negated false.
    stCondition.negated = p_j.contains("not");
    for (const json& jChoice : p_j.at(stCondition.negated ? "not" : "is")) {
        const std::string strChoice = jChoice.get<std::string>();
        auto it = std::find_if(pParam->choices.begin(), pParam->choices.end(),
                               [&](const Choice& c) { return c.name == strChoice; });
        if (it == pParam->choices.end())
            p_vecMissing.push_back(p_strFor + " depends on " + strKey + " being " + strChoice +
                                   ", which is not one of its choices");
        else
            stCondition.values.push_back(it->index);
    }
    // values may be empty when the style has none of the named choices. An "is" condition then
    // fails for any current value, and a "not" condition holds.
    return stCondition;
}

bool holds(const Condition& p_stCondition, const std::vector<StyleParam>& p_vecParams) {
    auto it = std::find_if(p_vecParams.begin(), p_vecParams.end(),
                           [&](const StyleParam& p) { return p.id == p_stCondition.key; });
    // A parameter that is not listed or has no current value counts as meeting the condition, so
    // that a control is not marked inactive on a guess.
    if (it == p_vecParams.end() || !it->current) return true;
    const bool bListed = std::find(p_stCondition.values.begin(), p_stCondition.values.end(),
                                   *it->current) != p_stCondition.values.end();
    // With values {1, 2} and current 1, "is" holds and "not" does not; with current 3 it is the
    // other way round.
    return bListed != p_stCondition.negated;
}

}  // namespace

bool readControlNeeds(const std::string& p_strText, const std::string& p_strDevice,
                      const StyleModel& p_objStyle, ControlNeeds& p_mapOut,
                      std::vector<std::string>& p_vecMissing, std::string& p_strWhy) {
    // Results are gathered in locals and moved out only at the end, so a failed read leaves the
    // caller's map and list as they were and writes just the reason.
    ControlNeeds mapNeeds;
    std::vector<std::string> vecMissing;
    try {
        const json jTable = json::parse(p_strText);
        for (const json& jRule : jTable.at("needs")) {
            // A rule without "device" applies to all devices. Rules for another device are skipped
            // before their key is looked up, so they may name keys that this style lacks.
            if (jRule.contains("device") && jRule.at("device").get<std::string>() != p_strDevice)
                continue;
            const std::string strKey = jRule.at("key").get<std::string>();
            const StyleParam* pParam = byName(p_objStyle, strKey);
            if (!pParam)
                throw std::runtime_error("a rule names " + strKey + ", which the style lacks");
            // Conditions add up, also across several rules for one key, and all must hold; the
            // choices inside one condition are alternatives.
            for (const json& jWhen : jRule.at("when"))
                mapNeeds[pParam->id].push_back(conditionOf(jWhen, p_objStyle, strKey, vecMissing));
        }
    } catch (const std::exception& e) {
        // Reached for malformed JSON, a missing field or a wrong type as well as for the throws
        // above, since the JSON library's exceptions derive from std::exception.
        p_strWhy = e.what();
        return false;
    }
    p_mapOut = std::move(mapNeeds);
    p_vecMissing = std::move(vecMissing);
    return true;
}

void markInactive(const ControlNeeds& p_mapNeeds, std::vector<StyleParam>& p_vecParams) {
    for (StyleParam& stParam : p_vecParams) {
        auto it = p_mapNeeds.find(stParam.id);
        // A parameter without a rule keeps its needs and inactive flag untouched.
        if (it == p_mapNeeds.end()) continue;
        stParam.needs = it->second;
        // holds() reads only ids and current values, so the flags set earlier in this loop have no
        // influence: being inactive does not spread from one control to the next, and the order of
        // parameters does not matter.
        stParam.inactive = !std::all_of(it->second.begin(), it->second.end(),
                                        [&](const Condition& c) { return holds(c, p_vecParams); });
    }
}

std::string needsText(const std::vector<Condition>& p_vecNeeds,
                      const std::vector<StyleParam>& p_vecParams) {
    std::string strText = "applies when ";
    for (size_t i = 0; i < p_vecNeeds.size(); ++i) {
        const Condition& c = p_vecNeeds[i];
        auto it = std::find_if(p_vecParams.begin(), p_vecParams.end(),
                               [&](const StyleParam& p) { return p.id == c.key; });
        if (it == p_vecParams.end()) continue;
        strText += (i ? " and " : "") + it->shownName + (c.negated ? " is not " : " is ");
        for (size_t j = 0; j < c.values.size(); ++j) {
            auto itChoice = std::find_if(it->choices.begin(), it->choices.end(),
                                         [&](const Choice& ch) { return ch.index == c.values[j]; });
            // An index that is no longer among the choices is shown as a number. Values {1, 2}
            // named "manual" and "auto" read "manual or auto".
            strText +=
                (j ? " or " : "") +
                (itChoice == it->choices.end() ? std::to_string(c.values[j]) : itChoice->name);
        }
    }
    return strText;
}

}  // namespace sensorctl
