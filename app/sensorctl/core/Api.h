// The typed session API: every operation that the shell, scripts, one-shot
// commands and the settings page offer on one camera, with structured requests
// and results. A refusal is a value (Error), never text to be parsed.
//
// LocalApi runs the operations on the process's own Session; RemoteApi sends
// them to the process that owns the device root. The command language and the
// web JSON API are drawn on top of this interface only.
#ifndef SENSORCTL_API_H
#define SENSORCTL_API_H

#include <stdint.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FrameStats.h"
#include "Reason.h"
#include "Reports.h"
#include "StyleModel.h"

namespace sensorctl {

// What failed, the key at fault (its name; empty when none), why, and the
// module's result when it gave one. `message` is the reason as one line for
// people, with the key's name in front where one key is at fault; `why` is the
// reason with its code, for a client that words it in another language.
struct Error {
    std::string op;  // the operation: "set", "preview", "flush", "scheme", ...
    std::string key;
    std::string reason;
    int result = 0;
    std::string message;
    Reason why;
};

template <class T>
struct Result {
    T value{};
    std::optional<Error> error;
    bool ok() const { return !error; }
};

Error failure(const std::string& p_strOp, const Reason& p_stWhy, int p_nResult = 0);
Error keyFailure(const std::string& p_strOp, const std::string& p_strKey, const Reason& p_stWhy,
                 int p_nResult = 0);
template <class T>
Result<T> refusal(const Error& p_stError) {
    Result<T> res;
    res.error = p_stError;
    return res;
}
template <class T>
Result<T> success(T p_value) {
    Result<T> res;
    res.value = std::move(p_value);
    return res;
}

// A key or a value as a client gives it: a whole number, or a text (a key's
// or choice's name, a mode, or a number written out as a person types it).
struct Given {
    std::optional<int64_t> number;
    std::string text;
};
Given given(const std::string& p_strText);
Given given(int64_t p_nNumber);
// The given as a person wrote it, for messages.
std::string shownText(const Given& p_stGiven);
// A whole number within [p_nMin, p_nMax], given as one or written out; false
// with the reason (the same for both forms).
bool parseGiven(const Given& p_stGiven, int64_t p_nMin, int64_t p_nMax, int64_t& p_nOut,
                Reason& p_stWhy);

struct Pair {
    Given key;
    Given value;
};

struct KeyValue {
    uint32_t id = 0;
    std::string name;   // as people call the key
    int32_t value = 0;  // on the ISP
    std::string shown;  // the value with its choice's name: "3 (both)"
};

struct GetOutcome {
    std::vector<KeyValue> values;  // the keys read, in the order asked
    std::vector<Error> failed;     // keys the ISP gave no value for
};

// Pairs are checked before any is applied; a bad one is the Result's error
// and nothing changed. Then they are applied in order up to the first that
// the ISP refuses.
struct SetOutcome {
    std::vector<KeyValue> applied;
    std::optional<Error> refused;
    // Applied keys that do not apply now: "shutter: applies when exposure_mode is manual".
    std::vector<Reason> inactive;
};

struct Done {};

struct FlushOutcome {
    int scheme = -1;
    bool factory = false;  // the factory set is in force: nothing written
};

struct SchemeState {
    int scheme = -1;
    bool factory = false;    // the factory set is in force
    bool automatic = false;  // mode auto: the time of day may switch away
};

struct ClockState {
    ClockTime time;
    bool simulated = false;
};

struct LensState {
    std::string axis;  // "zoom", "focus", "iris"
    // "in", "out", "near", "far", "up", "down" or the position asked; for the
    // focus also "run" and "stop" (the PTZ run state only) and "" (no move)
    std::string move;
    int position = -1;
    int ratio = -1;   // zoom, x1000
    int moving = -1;  // the ISP's PTZ run state: 1 running, 0 not, -1 not known
};

// Numbered log lines: a client asks for those after the last number it saw.
struct LogLines {
    std::vector<std::string> entries;
    uint64_t next = 0;    // the number of the last line; ask after it next time
    uint64_t missed = 0;  // lines lost to the bound since the number asked after
};

struct DebugState {
    int level = 0;
    bool abort = false;
};

// A picture of the camera at a size: JPEG, statistics by zone of the scene, or both.
struct SnapshotAsk {
    int width = 1280;
    int height = 720;
    bool jpeg = true;
    bool stats = false;
};

struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> jpeg;
    std::vector<isp_picture::ZoneStats> zones;  // the whole frame first
    int level = 0;       // what the ISP measured, for the day/night thresholds
    bool night = false;  // the ISP's day/night status
};

// A change pushed to subscribers: a call publishes what it changed, and one
// that changed nothing (a read among them) publishes nothing. `kind` names the
// event, `data` its fields (its JSON form is changeData in ApiWire.h):
//   "values"  {"params":[{"id","name","value","shown"}...], "kept":bool}  set, preview, restore
//   "reload"  {"why":"last"|"switch"|"import"}  a whole set of values changed: read them again
//   "scheme"  {"scheme":N, "previous":M, "automatic":bool}  the scheme in force changed (a
//             client's selection or a reset); "automatic" true when the sensor thread switched
//             by the time of day
//   "mode"    {"mode":"auto"|"fixed"}
//   "flush"   {"scheme":N, "factory":bool}
//   "reset"   {}  the module started again: its style, texts and values may all differ
//   "clock"   {"time":"HH:MM:SS", "simulated":bool}
struct Change {
    std::string kind;
    std::vector<KeyValue> params;
    bool kept = false;
    std::string why;
    int scheme = -1;
    int previous = -1;
    bool automatic = false;
    bool factory = false;
    std::string mode;
    ClockState clock;
};

// Presets: the document travels as text, so that an attached client reads
// and writes its files itself and the owner checks every byte it was given.
struct PresetExport {
    std::string text;               // the document as `export` writes it
    std::string product;            // the hardware model, for a file name
    std::vector<uint32_t> unsaved;  // schemes whose memory differs from flash
    uint32_t schemes = 0;
};

struct PresetImportRequest {
    std::string text;
    bool dryRun = false;
    bool force = false;                            // another device type too
    std::optional<std::vector<uint32_t>> schemes;  // the file's schemes to take; all when none
};

struct PresetChange {
    uint32_t scheme = 0;
    uint32_t id = 0;
    std::optional<int32_t> before;  // none when the scheme's row lacked the key
    int32_t after = 0;
    std::string line;  // "scheme 0 brightness (34): 50 -> 70"
};

// On an error the value still says what was skipped, and whether the file
// was refused (nothing tried) rather than failed on flash.
struct PresetImport {
    std::string product;
    std::vector<Reason> skipped;
    std::vector<PresetChange> changes;
    std::vector<uint32_t> written;
    bool refused = false;
};

struct PresetDiffRequest {
    std::string against = "flash";  // "flash", "factory" or "file"
    std::string text;               // the preset, for "file"
    bool all = false;               // every scheme instead of the one in force
};
// A user of the page and of ONVIF added, changed or, without a password,
// removed. The password travels as the users file keeps it, only over the
// owner's socket, which is no more open than that file.
struct UserChange {
    std::string name;
    std::optional<std::string> password;
};

// The values a call changed; the API fills in their names and shown forms.
Change valuesChange(std::vector<KeyValue> p_vecValues, bool p_bKept);
Change reloadChange(const std::string& p_strWhy);
// The reload, when the call changed whole sets; else nothing.
std::vector<Change> reloadWhen(bool p_bChanged, const std::string& p_strWhy);

class Session;

class Api {
  public:
    virtual ~Api() = default;

    // Every key of the style with its current and factory values.
    virtual Result<std::vector<StyleParam>> list() = 0;
    virtual Result<GetOutcome> get(const std::vector<Given>& p_vecKeys) = 0;
    // p_bKeep false: a preview, applied without keeping.
    virtual Result<SetOutcome> set(const std::vector<Pair>& p_vecPairs, bool p_bKeep) = 0;
    // All or nothing: every pair checked, then applied and kept; a refusal by the
    // ISP (or, with p_bPersist, a failed write to flash) puts back what was
    // applied and is the Result's error. One "values" event names the keys set.
    virtual Result<SetOutcome> apply(const std::vector<Pair>& p_vecPairs, bool p_bPersist) = 0;
    // The current scheme's values back on the ISP, up to the first key it does not hold.
    virtual Result<SetOutcome> restore(const std::vector<Given>& p_vecKeys) = 0;
    // Every parameter of the current scheme as the module's pair list.
    virtual Result<std::string> all() = 0;
    // The UI style text as the module hands it out.
    virtual Result<std::string> style() = 0;
    virtual Result<FlushOutcome> flush() = 0;
    // Drops the unsaved changes of the current scheme.
    virtual Result<Done> last() = 0;
    virtual Result<Done> reset() = 0;
    virtual Result<SchemeState> mode() = 0;
    virtual Result<SchemeState> setMode(const Given& p_stMode) = 0;
    virtual Result<SchemeState> scheme() = 0;
    virtual Result<SchemeState> selectScheme(const Given& p_stScheme) = 0;
    virtual Result<SchemeReport> schemes() = 0;
    virtual Result<StatusReport> status() = 0;
    virtual Result<ClockState> clock() = 0;
    // No time: this machine's clock.
    virtual Result<ClockState> setClock(const std::optional<ClockTime>& p_optTime) = 0;
    // Lets the sensor thread run that many seconds (simulated ones when fast).
    virtual Result<Done> wait(const Given& p_stSeconds, bool p_bFast) = 0;
    virtual Result<LensState> lens(const std::string& p_strAxis, const Given& p_stMove) = 0;
    virtual Result<Done> restoreAe() = 0;
    virtual Result<LogLines> ispLog(uint64_t p_nAfter) = 0;
    virtual Result<LogLines> videoLog(uint64_t p_nAfter) = 0;
    virtual Result<DebugState> debug(const Given& p_stLevel, bool p_bAbort) = 0;
    // Every key name a person may type, and the choice names of one key (completion).
    virtual Result<std::vector<std::string>> keyNames() = 0;
    virtual Result<std::vector<std::string>> choiceNames(const Given& p_stKey) = 0;
    // The tags of the languages the camera has, as --lang matches them (completion).
    virtual Result<std::vector<std::string>> languageTags() = 0;
    virtual Result<std::string> root() = 0;
    // A frame as the picture shows it now; when nobody watches that size, the
    // owner first lets exposure, white balance and day/night settle.
    virtual Result<Snapshot> snapshot(const SnapshotAsk& p_stAsk) = 0;
    virtual Result<PresetExport> exportPreset(bool p_bSaved) = 0;
    virtual Result<PresetImport> importPreset(const PresetImportRequest& p_stRequest) = 0;
    // One line per key that differs.
    virtual Result<std::vector<std::string>> diffPreset(const PresetDiffRequest& p_stRequest) = 0;
    virtual Result<Done> changeUser(const UserChange& p_stChange) = 0;

    // Runs p_fn on this process's own session, held as every operation holds
    // it, and publishes the changes p_fn says it made (none for a read);
    // false, without running it, in a client of another owner.
    using SessionCall = std::function<std::vector<Change>(Session&)>;
    virtual bool onSession(const SessionCall& p_fn) {
        (void)p_fn;
        return false;
    }
};

}  // namespace sensorctl

#endif
