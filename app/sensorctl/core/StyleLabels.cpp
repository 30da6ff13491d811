/*
 * Labels a style in one pass over its tabs and then its parameters. Each lookup goes by a key
 * built from the style's names, and where the text has no label, the style's own name stands in
 * and the key joins the missing list. No state is kept between calls.
 */
#include "StyleLabels.h"

namespace sensorctl {

namespace {

// A style name is the last word a person gets, and the id is the one before it.
Label labelOf(const LangText& p_stText, const std::string& p_strKey, const std::string& p_strName,
              std::vector<std::string>& p_vecMissing) {
    // An empty text counts as absent, so a blank label also falls back to the name.
    if (std::optional<std::string> optText = p_stText.find(p_strKey))
        if (!optText->empty()) return {*optText, false};
    p_vecMissing.push_back(p_strKey);
    return {p_strName, true};
}

}  // namespace

StyleLabels labelStyle(const StyleModel& p_objStyle, const LangText& p_stText) {
    StyleLabels stLabels;
    for (const StyleTab& stStyleTab : p_objStyle.tabs()) {
        TabLabel stTab;
        stTab.key = stStyleTab.key;
        stTab.name = stStyleTab.name;
        stTab.label = labelOf(p_stText, "tab." + stTab.name, stTab.name, stLabels.missing);
        stLabels.tabs.push_back(std::move(stTab));
    }
    for (const StyleParam& stParam : p_objStyle.params()) {
        ParamLabel stLabel;
        stLabel.id = stParam.id;
        stLabel.name = stParam.name.empty() ? std::to_string(stParam.id) : stParam.name;
        // An unnamed parameter 12 asks for "param.12", and its unnamed choice 0 for "choice.12.0".
        const std::string strKey = "param." + stLabel.name;
        stLabel.label = labelOf(p_stText, strKey, stLabel.name, stLabels.missing);
        // Help and unit are optional: without them the strings stay empty and no key is reported
        // missing.
        stLabel.help = p_stText.find(strKey + ".help").value_or("");
        stLabel.unit = p_stText.find(strKey + ".unit").value_or("");
        for (const Choice& stChoice : stParam.choices) {
            const std::string strName =
                stChoice.name.empty() ? std::to_string(stChoice.index) : stChoice.name;
            stLabel.choices.push_back(
                {stChoice.index, labelOf(p_stText, "choice." + stLabel.name + "." + strName,
                                         strName, stLabels.missing)});
        }
        stLabels.params.push_back(std::move(stLabel));
    }
    return stLabels;
}

}  // namespace sensorctl
