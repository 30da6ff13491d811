// Every parameter of the UI style the module hands the host, with the values
// it holds now and at the factory, and the checking of a value typed for one.
#ifndef SENSORCTL_STYLEMODEL_H
#define SENSORCTL_STYLEMODEL_H

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ISensorController;

#include "Reason.h"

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
    std::string name;       // the style's "name", may be empty
    std::string shownName;  // as people call the key (the style's name or the map's)
    std::string type;       // "slider", "combo", "switch", "hidden", ...
    std::string tab;        // "key" of the tab that holds it
    int64_t styleValue = 0;
    std::optional<int64_t> current;                    // the current scheme's value
    std::optional<int64_t> factory;                    // the factory set's value
    std::optional<std::pair<int64_t, int64_t>> range;  // "min".."max" when both are given
    std::vector<Choice> choices;                       // empty for a plain number
    std::vector<Condition> needs;                      // all must hold for it to apply
    bool inactive = false;  // a need does not hold now: set, it changes nothing seen
};

struct StyleTab {
    std::string key;
    std::string name;  // the style's "name", else its key
};

class StyleModel {
  public:
    // Parses the style text (the module's own print of its dynamic style).
    // False with the reason when it is not a style.
    bool load(const std::string& p_strStyle, std::string& p_strError);

    const std::vector<StyleTab>& tabs() const { return m_vecTabs; }
    const std::vector<StyleParam>& params() const { return m_vecParams; }
    // The first parameter with that id, or null.
    const StyleParam* find(uint32_t p_nId) const;

  private:
    std::vector<StyleTab> m_vecTabs;
    std::vector<StyleParam> m_vecParams;
};

// The style's parameters with current and factory filled from the
// controller's schemes; the model itself is shared and never changes.
std::vector<StyleParam> withValues(const StyleModel& p_objStyle, ISensorController& p_objCtrl);

// The style of one controller, parsed once per style text and shared by every
// layer that reads it. The text is asked for again only after forget(): a
// reset or a new start may build another style.
class SharedStyle {
  public:
    // The model of the controller's style; an empty one when it does not parse.
    std::shared_ptr<const StyleModel> of(ISensorController& p_objCtrl);
    // Why the last style read did not parse; empty when it did.
    const std::string& why() const { return m_strWhy; }
    void forget() { m_bFresh = false; }

  private:
    bool m_bFresh = false;
    std::string m_strText;
    std::string m_strWhy;
    std::shared_ptr<const StyleModel> m_pModel = std::make_shared<StyleModel>();
};

// Reads a value typed for a key: a choice's name or index, or a number within
// the parameter's range. Without a parameter (a key the style does not hold)
// any 32-bit number passes. False with the reason, which names the range or
// the choices.
bool parseValue(const StyleParam* p_pParam, const std::string& p_strText, uint32_t& p_nValue,
                Reason& p_stWhy);

// The same check for a value given as a number.
bool checkValue(const StyleParam* p_pParam, int64_t p_nValue, uint32_t& p_nOut, Reason& p_stWhy);

// The value as a person reads it: the number, with the choice's name if any.
std::string describeValue(const StyleParam* p_pParam, int64_t p_nValue);

}  // namespace sensorctl

#endif
