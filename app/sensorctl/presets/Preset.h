// A preset: every scheme of a camera as one document that can leave it, and
// the reader that checks such a document before anything uses it.
#ifndef SENSORCTL_PRESET_H
#define SENSORCTL_PRESET_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "Reason.h"

namespace sensorctl::presets {

constexpr const char* kFormatName = "sensorctl-preset";
constexpr int kFormatVersion = 1;
// A preset of every key of a dozen schemes stays far below this; anything
// larger is not one and is refused before it is parsed.
constexpr size_t kMaxPresetBytes = 1 << 20;

struct PresetKey {
    uint32_t id = 0;
    std::string name;
};

struct PresetValue {
    uint32_t id = 0;
    std::string name;
    uint32_t value = 0;
    // The choice's name where the key has named choices; on import it wins
    // over the number, since another layout may number its choices otherwise.
    std::optional<std::string> choice;
};

// A daily window as the scheme keys hold it: hour and minute of start and end.
struct Window {
    uint32_t startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
};

struct PresetScheme {
    uint32_t scheme = 0;
    bool enabled = false;
    Window window;
    std::vector<PresetValue> values;  // every key but the five scheme keys
};

struct Preset {
    int version = kFormatVersion;
    int deviceType = 0;
    std::string product;
    std::string module;
    bool saved = false;             // read from flash rather than the module's memory
    std::vector<uint32_t> unsaved;  // schemes whose memory differs from flash
    std::vector<PresetKey> layout;
    bool automatic = true;
    int current = -1;
    std::vector<PresetScheme> schemes;
};

// The document as text: members in a fixed order, so that equal presets print equal.
std::string writePreset(const Preset& p_stPreset);
// Checks the text as a preset of this format (size, UTF-8, nesting, every
// member's type, the version) and fills p_stPreset. False with the reason.
bool readPreset(const std::string& p_strText, Preset& p_stPreset, Reason& p_stWhy);
// A file's bytes: a regular one, at most kMaxPresetBytes. False with the reason.
bool readPresetText(const std::string& p_strPath, std::string& p_strText, std::string& p_strWhy);

// A window's end read from "HH:MM", the form the file writes it in (the
// model's hhmm); false for anything else.
bool parseTime(const std::string& p_strText, uint32_t& p_nHour, uint32_t& p_nMinute);
// A window's start lies within 00:00 to 23:59, its end within 00:00 to 24:00.
bool isTimeOfDay(uint32_t p_nHour, uint32_t p_nMinute, bool p_bEnd);

}  // namespace sensorctl::presets

#endif
