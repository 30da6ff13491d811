// What each command and program is, for help, --help, the man page and
// completion: the rows of the one command table and of the programs' table.
#ifndef SENSORCTL_COMMANDINFO_H
#define SENSORCTL_COMMANDINFO_H

#include <string>
#include <vector>

namespace sensorctl {

// An option a command takes: "--json" and what it does.
struct FlagInfo {
    const char* name;
    const char* help;
    const char* arg = nullptr;  // the value it takes ("FILE"); null when none
};

// What a command's arguments are, for completion.
enum class Completes { Nothing, Keys, Pairs, Commands, Files };

// What help, --help and the man page say of one command.
struct CommandInfo {
    const char* name;
    const char* usage;    // "set KEY=VALUE..."
    const char* summary;  // one line
    const char* args;     // each argument and what it takes, one a line; empty: none
    std::vector<FlagInfo> flags;
    const char* example;
    const char* changes;  // what it changes: nothing, the ISP, the kept values, flash
    Completes completes = Completes::Nothing;
    std::vector<const char*> keywords = {};  // words an argument may be (fixed, auto)
};

// Every command, in the order help lists them.
const std::vector<CommandInfo>& commandList();
// The programs of their own that run from the command line only (serve).
const std::vector<CommandInfo>& programList();
// The command's or program's row, or null.
const CommandInfo* infoOf(const std::string& p_strName);
// "unknown command", with the nearest names when there are any.
std::string unknownCommand(const std::string& p_strName);
// help COMMAND: the synopsis, each argument and option, an example, what it changes.
std::string commandHelp(const CommandInfo& p_stInfo);

}  // namespace sensorctl

#endif
