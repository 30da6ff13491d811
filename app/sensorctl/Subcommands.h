// Programs of their own that run on a sensorctl session (e.g. a web server).
#ifndef SENSORCTL_SUBCOMMANDS_H
#define SENSORCTL_SUBCOMMANDS_H

#include <ostream>
#include <string>
#include <vector>

#include "LocalApi.h"

namespace sensorctl {

struct Subcommand {
    const char* name;  // its help is programList()'s row of that name
    // Runs in the owner of the root, on its API, with the words after the
    // name, its results on p_out (standard output); gives the exit status.
    // None for stop, which runs before any root is owned.
    int (*run)(LocalApi& p_objApi, const std::vector<std::string>& p_vecArgs, std::ostream& p_out);
    // While another process owns the root: runs here, on that owner's API.
    int (*runAttached)(Api& p_objApi, const std::vector<std::string>& p_vecArgs,
                       std::ostream& p_out) = nullptr;
};

// The table lives in Subcommands.cpp: a subcommand is one entry there.
const std::vector<Subcommand>& subcommands();
const Subcommand* findSubcommand(const std::string& p_strName);

}  // namespace sensorctl

#endif
