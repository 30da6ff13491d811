// sensorctl's command line.
#ifndef SENSORCTL_OPTIONS_H
#define SENSORCTL_OPTIONS_H

#include <string>
#include <vector>

#include "Session.h"

namespace sensorctl {

struct Options {
    SessionOptions session;
    std::vector<std::string> commands;  // each -c, a whole command line
    std::vector<std::string> words;     // the command given as arguments, run after them
    std::string scriptFile;             // -f; "-" is standard input
    bool interactive = false;
    bool json = false;
    bool help = false;
    std::string helpOf;  // COMMAND --help: that command's help, no camera needed
    bool version = false;
    bool complete = false;  // the words are a line to complete (the completion script)
    std::vector<std::string> subcommand;  // a program of its own: name and its arguments
};

// False with the reason for a usage error.
bool parseOptions(int p_nArgc, char** p_pArgv, Options& p_stOptions, std::string& p_strError);

// The sample tree: the one installed beside the program, else the build's.
std::string sampleTree();

// What --help and the man page say of sensorctl's own options.
struct OptionInfo {
    char shortName;  // 0: none
    int code;        // what getopt_long gives for it
    const char* longName;
    const char* arg;   // "DIR"; null when it takes none
    const char* help;  // one paragraph
};
const std::vector<OptionInfo>& optionList();

extern const char* const kVersion;
extern const char* const kSynopsis[2];
extern const char* const kDescription;
extern const char* const kNotes[2];  // how commands are given, and the shell
extern const char* const kKeys;      // what KEY and VALUE are
extern const char* const kResults;
extern const char* const kExitStatus[3];  // the meaning of 0, 1 and 2

}  // namespace sensorctl

#endif
