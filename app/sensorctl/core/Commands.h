// The command language of sensorctl, shared by -c, script mode, the shell and
// the web page: one line in, results on `out`, errors with their reason on `err`.
#ifndef SENSORCTL_COMMANDS_H
#define SENSORCTL_COMMANDS_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "KeyNames.h"
#include "Session.h"
#include "StyleModel.h"

namespace sensorctl {

// Ordered by severity: a run's exit status is the worst outcome it had.
enum class Outcome { Ok = 0, Failed = 1, Usage = 2 };

struct CommandInfo {
    const char* name;
    const char* usage;    // "set KEY=VALUE..."
    const char* summary;  // one line
};

// Every command, in the order help lists them.
const std::vector<CommandInfo>& commandList();

class Commands {
  public:
    explicit Commands(Session& p_objSession);

    // Runs one line; a blank line or a '#' comment does nothing. `quit` sets quitRequested().
    Outcome run(const std::string& p_strLine, std::ostream& p_out, std::ostream& p_err);
    bool quitRequested() const { return m_bQuit; }

    // JSON results for list, get, schemes and status without their --json.
    void setJson(bool p_bJson) { m_bJson = p_bJson; }
    // Called while --follow waits for more log lines; false ends the follow.
    // Without it --follow is refused (it needs a person at a terminal).
    void setFollow(std::function<bool()> p_fnStillFollowing) {
        m_fnFollow = std::move(p_fnStillFollowing);
    }

    // The style and names as they stand now (read again after a reset).
    const StyleModel& style();
    const KeyNames& names();
    // Completion: choice names of the key a text names (empty when none).
    std::vector<std::string> choiceNames(const std::string& p_strKey);

    Session& session() { return m_objSession; }

  private:
    struct Call;
    using Handler = Outcome (Commands::*)(Call&);
    Outcome list(Call&);
    Outcome get(Call&);
    Outcome set(Call&);
    Outcome restore(Call&);
    Outcome all(Call&);
    Outcome flush(Call&);
    Outcome mode(Call&);
    Outcome scheme(Call&);
    Outcome schemes(Call&);
    Outcome clock(Call&);
    Outcome wait(Call&);
    Outcome reset(Call&);
    Outcome last(Call&);
    Outcome lens(Call&);
    Outcome ae(Call&);
    Outcome style(Call&);
    Outcome ispLog(Call&);
    Outcome videoLog(Call&);
    Outcome debug(Call&);
    Outcome status(Call&);
    Outcome exportPreset(Call&);
    Outcome importPreset(Call&);
    Outcome diffPreset(Call&);
    Outcome help(Call&);
    Outcome quit(Call&);
    Handler handlerOf(const std::string& p_strName) const;

    Outcome unknownKey(Call& p_call, const std::string& p_strKey);
    // KEY=VALUE words or pair lists to checked pairs, key names or id lists
    // to keys; anything but Ok has been reported.
    Outcome readPairs(Call& p_call, std::vector<std::pair<uint32_t, uint32_t>>& p_vecPairs);
    Outcome readKeys(Call& p_call, std::vector<uint32_t>& p_vecKeys);
    Outcome follow(Call& p_call, const std::function<void(std::ostream&)>& p_fnPrintNew);
    void invalidate() { m_bFresh = false; }
    void refresh();

    Session& m_objSession;
    StyleModel m_objStyle;
    KeyNames m_objNames;
    bool m_bFresh = false;
    bool m_bJson = false;
    bool m_bQuit = false;
    std::function<bool()> m_fnFollow;
};

}  // namespace sensorctl

#endif
