// The host's language files: one text per language with a label, a help line
// and a unit for each tab, setting and choice of the UI style, and one with
// the settings page's own words. docs/host-files.md describes the format.
#ifndef SENSORCTL_LANGTEXT_H
#define SENSORCTL_LANGTEXT_H

#include <stddef.h>

#include <map>
#include <optional>
#include <string>

namespace sensorctl {

// Larger files are refused before they are read.
constexpr size_t kMaxLangFileBytes = 256 * 1024;

// The "key = text" entries of one text.
struct LangText {
    std::map<std::string, std::string> entries;
    std::optional<std::string> find(const std::string& p_strKey) const;
};

// Reads a language text; false with the reason (the line's number where a
// line is at fault). Blank lines and '#' lines are skipped.
bool parseLangText(const std::string& p_strText, LangText& p_stOut, std::string& p_strWhy);

// The whole file when it is a regular file of at most kMaxLangFileBytes,
// not empty, UTF-8, ending with a line feed and readable by parseLangText;
// false with the reason otherwise.
bool readLangFile(const std::string& p_strPath, std::string& p_strText, LangText& p_stOut,
                  std::string& p_strWhy);

}  // namespace sensorctl

#endif
