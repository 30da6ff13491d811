// Every parameter of the UI style the module hands the host, with the values
// it holds now and at the factory, and the checking of a value typed for one.
#ifndef SENSORCTL_STYLEMODEL_H
#define SENSORCTL_STYLEMODEL_H

#include <stdint.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ISensorController;

namespace sensorctl {

struct Choice {
    int64_t index;
    std::string name;
};

// A control applies while key holds one of values (or, negated, none of them).
struct Condition {
    uint32_t key = 0;
    std::vector<int64_t> values;
    bool negated = false;
};

struct StyleParam {
    uint32_t id = 0;
    std::string name;  // the style's "name", may be empty
    std::string shownName;  // as people call the key (the style's name or the map's)
    std::string type;  // "slider", "combo", "switch", "hidden", ...
    std::string tab;   // "key" of the tab that holds it
    int64_t styleValue = 0;
    std::optional<int64_t> current;                    // the current scheme's value
    std::optional<int64_t> factory;                    // the factory set's value
    std::optional<std::pair<int64_t, int64_t>> range;  // "min".."max" when both are given
    std::vector<Choice> choices;                       // empty for a plain number
    std::vector<Condition> needs;                      // all must hold for it to apply
    bool inactive = false;  // a need does not hold now: set, it changes nothing seen
};

class StyleModel {
  public:
    // Parses the style text (the module's own print of its dynamic style).
    // False with the reason when it is not a style.
    bool load(const std::string& p_strStyle, std::string& p_strError);
    // Fills current and factory from the controller's schemes.
    void readValues(ISensorController& p_objCtrl);

    const std::vector<StyleParam>& params() const { return m_vecParams; }
    // The first parameter with that id, or null.
    const StyleParam* find(uint32_t p_nId) const;

  private:
    std::vector<StyleParam> m_vecParams;
};

// Reads a value typed for a key: a choice's name or index, or a number within
// the parameter's range. Without a parameter (a key the style does not hold)
// any 32-bit number passes. False with the reason, which names the range or
// the choices.
bool parseValue(const StyleParam* p_pParam, const std::string& p_strText, uint32_t& p_nValue,
                std::string& p_strWhy);

// The same check for a value given as a number.
bool checkValue(const StyleParam* p_pParam, int64_t p_nValue, uint32_t& p_nOut,
                std::string& p_strWhy);

// The value as a person reads it: the number, with the choice's name if any.
std::string describeValue(const StyleParam* p_pParam, int64_t p_nValue);

}  // namespace sensorctl

#endif
