// The state of one command line while it runs: its words, its options and
// where its results and errors go. Shared by the files of the command language.
#ifndef SENSORCTL_COMMANDCALL_H
#define SENSORCTL_COMMANDCALL_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Commands.h"

namespace sensorctl {

struct Commands::Call {
    std::string name;
    std::vector<std::string> args;  // without the flags below
    bool json = false;
    bool raw = false;
    bool fast = false;
    bool followed = false;
    bool cleared = false;
    bool dryRun = false;
    bool force = false;
    bool saved = false;
    bool all = false;
    bool schemes = false;  // its LIST is one of args
    bool stats = false;
    std::ostream& out;
    std::ostream& err;

    Call(std::ostream& p_out, std::ostream& p_err) : out(p_out), err(p_err) {}
    Outcome fail(const std::string& p_strWhy) {
        err << name << ": " << p_strWhy << "\n";
        return Outcome::Failed;
    }
    Outcome usage(const std::string& p_strWhy);
    Outcome fail(const Error& p_stError) { return fail(p_stError.message); }
};

// Blank-separated words; quotes ("" or '') hold blanks inside one word; a # that
// starts a word outside quotes starts a comment, up to the end of the line.
std::vector<std::string> splitWords(const std::string& p_strLine);
std::string trim(const std::string& p_str);

}  // namespace sensorctl

#endif
