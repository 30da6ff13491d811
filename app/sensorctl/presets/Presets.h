// Settings that leave the camera: export every scheme as a preset, import a
// checked preset all or nothing, and compare the camera with a preset, the
// factory set or its flash. Built on the module's public operations only.
#ifndef SENSORCTL_PRESETS_H
#define SENSORCTL_PRESETS_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "Journal.h"
#include "Preset.h"
#include "StyleModel.h"

class ISensorController;

// Each operation takes the camera's style as the host parsed it.
namespace sensorctl::presets {

struct ExportOptions {
    bool saved = false;  // what is on flash instead of the module's memory
};

// Every scheme of the camera; the mode and the scheme in force are put back.
// False with the reason when a scheme's file cannot be read for `saved`.
bool exportPreset(ISensorController& p_objCtrl, const StyleModel& p_objStyle,
                  const ExportOptions& p_stOptions, Preset& p_stPreset, std::string& p_strWhy);

struct ImportOptions {
    bool dryRun = false;
    bool force = false;                            // another device type too
    std::optional<std::vector<uint32_t>> schemes;  // the file's schemes to take; all when none
};

// One value an import changes, as numbers, for a report in the reader's words.
struct ValueChange {
    uint32_t scheme = 0;
    uint32_t key = 0;
    std::optional<uint32_t> before;  // none when the scheme's row lacked the key
    uint32_t after = 0;
};

struct ImportResult {
    bool ok = false;
    bool refused = false;              // the file failed its check; nothing was tried
    Reason why;                        // the refusal or the failure
    std::vector<Reason> skipped;       // keys and schemes this camera lacks
    std::vector<std::string> changes;  // "scheme 0 brightness: 50 -> 70", key by key
    std::vector<ValueChange> changed;  // the same changes as numbers
    std::vector<uint32_t> written;     // schemes now on flash as imported
};

// Checks the preset against this camera (device type, every key, value and
// window) and refuses it whole on the first fault, changing nothing. Then,
// unless a dry run, applies and flushes every scheme named under a journal,
// and puts the mode and the scheme in force back. A failure on the way
// puts every scheme back as it was.
ImportResult importPreset(ISensorController& p_objCtrl, const StyleModel& p_objStyle,
                          const Preset& p_stPreset, const ImportOptions& p_stOptions);

// "0,2" to scheme numbers; false for anything else.
bool parseSchemeList(const std::string& p_strText, std::vector<uint32_t>& p_vecSchemes);

enum class DiffSource { File, Factory, Flash };

struct DiffOptions {
    DiffSource source = DiffSource::Factory;
    const Preset* preset = nullptr;  // for File
    bool all = false;                // every scheme instead of the one in force
};

struct DiffResult {
    bool ok = false;
    Reason why;
    std::vector<std::string> lines;  // one per key that differs
};

DiffResult diffPreset(ISensorController& p_objCtrl, const StyleModel& p_objStyle,
                      const DiffOptions& p_stOptions);

}  // namespace sensorctl::presets

#endif
