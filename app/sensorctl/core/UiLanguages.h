// The module's UI language table, filled by the host from the language files
// of the device tree as a camera's application fills it after init.
#ifndef SENSORCTL_UILANGUAGES_H
#define SENSORCTL_UILANGUAGES_H

#include <string>
#include <vector>

#include "sensor.h"

namespace sensorctl {

// Where the language files lie, under the device root.
constexpr const char* kLanguageDir = "/hd1/moduleConfig/sensorConfig/language";

struct LanguageEntry {
    int id = 0;
    std::string tag;   // "en", "zh-CN"
    std::string name;  // the language's own name, for a menu
};

class UiLanguages {
  public:
    UiLanguages() = default;
    ~UiLanguages() { uninstall(); }
    UiLanguages(const UiLanguages&) = delete;
    UiLanguages& operator=(const UiLanguages&) = delete;

    // Reads every "<tag>.lang" of the folder with its "<tag>.common"; a
    // language whose files cannot be used is left out with a note naming the
    // file and the reason. Languages are kept in the order of their ids.
    void load(const std::string& p_strDir, std::vector<std::string>& p_vecNotes);
    // Hands the texts to the module's table. A factory reset empties the
    // table (the module starts again), so this is called again after one; it
    // does nothing while the table still holds these texts.
    void install();
    // Takes the table back from the module and releases what is left of it.
    void uninstall();

    const std::vector<LanguageEntry>& languages() const { return m_vecEntries; }
    // The entry of that id or tag, or null.
    const LanguageEntry* find(const std::string& p_strIdOrTag) const;
    // The nearest entry to an id or a language tag, in any letter case: the
    // same tag, else one of the same language ("zh" finds zh-CN, "en-US"
    // finds en); null when none is near.
    const LanguageEntry* match(const std::string& p_strAsked) const;
    // "en (1), zh-CN (2)": what there is, for a refusal.
    std::string listed() const;

  private:
    struct Texts {
        std::string language;
        std::string common;
    };
    std::vector<LanguageEntry> m_vecEntries;
    std::vector<Texts> m_vecTexts;
    std::vector<UILanguage> m_vecRecords;  // the table's array, owned here
};

}  // namespace sensorctl

#endif
