// What a person reads for each tab, setting and choice of a UI style: the
// language text's label, help and unit, or the style's own name where the
// text has none.
#ifndef SENSORCTL_STYLELABELS_H
#define SENSORCTL_STYLELABELS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "LangText.h"
#include "StyleModel.h"

namespace sensorctl {

struct Label {
    std::string text;       // the label, or the style's name when the text has none
    bool fallback = false;  // no label in the text
};

struct ChoiceLabel {
    int64_t index = 0;
    Label label;
};

struct ParamLabel {
    uint32_t id = 0;
    std::string name;
    Label label;
    std::string help;
    std::string unit;
    std::vector<ChoiceLabel> choices;
};

struct TabLabel {
    std::string key;
    std::string name;
    Label label;
};

struct StyleLabels {
    std::vector<TabLabel> tabs;
    std::vector<ParamLabel> params;  // in style order
    // The text keys the style asks for and the text lacks, in style order.
    std::vector<std::string> missing;
};

// The labels of every tab, parameter and choice of the style.
StyleLabels labelStyle(const StyleModel& p_objStyle, const LangText& p_stText);

}  // namespace sensorctl

#endif
