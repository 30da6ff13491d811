// The command language of sensorctl, shared by -c, script mode and the shell:
// one line in, parsed into a call of the typed API, its result printed on
// `out` and its errors with their reason on `err`.
#ifndef SENSORCTL_COMMANDS_H
#define SENSORCTL_COMMANDS_H

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Api.h"
#include "CommandInfo.h"
#include "ISensorController.h"

namespace sensorctl {

// Ordered by severity: a run's exit status is the worst outcome it had.
enum class Outcome { Ok = 0, Failed = 1, Usage = 2 };

class Commands {
  public:
    explicit Commands(Api& p_objApi);

    // Runs one line; a blank line or a '#' comment does nothing. `quit` sets quitRequested().
    Outcome run(const std::string& p_strLine, std::ostream& p_out, std::ostream& p_err);
    // Runs one command given as words (the program's arguments): the first
    // is the command; after "--" every word is an argument, even "--json".
    Outcome runWords(const std::vector<std::string>& p_vecWords, std::ostream& p_out,
                     std::ostream& p_err);
    bool quitRequested() const { return m_bQuit; }
    // The person chose to stay after all.
    void cancelQuit() { m_bQuit = false; }
    // The schemes this client changed with set since it last flushed them
    // (last and reset drop the changes): lost when the owner ends.
    const std::set<int>& unsavedSchemes() const { return m_setUnsaved; }

    // JSON results for list, get, schemes and status without their --json.
    void setJson(bool p_bJson) { m_bJson = p_bJson; }
    // Called while --follow waits for more log lines; false ends the follow.
    // Without it --follow is refused (it needs a person at a terminal).
    void setFollow(std::function<bool()> p_fnStillFollowing) {
        m_fnFollow = std::move(p_fnStillFollowing);
    }

    // The logs show only what reaches the ISP and the video module from now
    // on (a client that attaches to a running owner).
    void markLogs();

    Api& api() { return m_objApi; }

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

  public:
    // The one command table; commandList() is drawn from it.
    struct Entry {
        CommandInfo info;
        Handler handler;
    };
    static const std::vector<Entry>& table();

  private:
    // KEY=VALUE words or pair lists to pairs, key names or id lists to keys;
    // a usage error has been reported when they are empty.
    Outcome readPairs(Call& p_call, std::vector<Pair>& p_vecPairs);
    std::vector<Given> readKeys(Call& p_call);
    using LogRead = Result<LogLines> (Api::*)(uint64_t);
    Outcome follow(Call& p_call, LogRead p_fnRead, uint64_t& p_nSeen, const char* p_szWhat);

    Api& m_objApi;
    uint64_t m_nIspSeen = 0, m_nVideoSeen = 0;
    bool m_bJson = false;
    bool m_bQuit = false;
    std::set<int> m_setUnsaved;
    std::function<bool()> m_fnFollow;
};

}  // namespace sensorctl

#endif
