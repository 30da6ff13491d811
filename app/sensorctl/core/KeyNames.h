// Keys by name or number: the names of the key-command map (KEY_BRIGHTNESS or
// brightness) and the style's parameter names, in any letter case.
#ifndef SENSORCTL_KEYNAMES_H
#define SENSORCTL_KEYNAMES_H

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sensorctl {

class StyleModel;

class KeyNames {
  public:
    // From the key-command map as init built it (g_pKeyCmdMap) and the style.
    void build(const StyleModel& p_objStyle);

    // The key a text names: one of the names, or a number (decimal or 0x hex)
    // that the map or the style knows.
    std::optional<uint32_t> find(const std::string& p_strText) const;
    // The key of that number, when the map or the style knows it.
    std::optional<uint32_t> find(int64_t p_nKey) const;
    // Up to three known names closest in spelling, for "did you mean".
    std::vector<std::string> nearest(const std::string& p_strText) const;
    // A key as people call it: the style's name, the map's short name, or the number.
    std::string nameOf(uint32_t p_nKey) const;
    // Every name a person may type, in lower case and sorted (for completion).
    std::vector<std::string> names() const;

  private:
    std::map<std::string, uint32_t> m_mapByName;  // lower-case name -> key
    std::map<uint32_t, std::string> m_mapShort;   // key -> preferred name
};

}  // namespace sensorctl

#endif
