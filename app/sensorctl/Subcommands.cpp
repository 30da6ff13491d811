/*
 * Finds the functions behind a subcommand's name in one fixed table. An entry may lack either
 * function, as stop lacks both, so a caller checks the pointer before calling it.
 */
#include "Subcommands.h"

#include "Background.h"
#include "LocalApi.h"
#include "OnvifUserCommand.h"
#include "Serve.h"

namespace sensorctl {

namespace {

// Needed because a function taking Api& does not convert to a pointer to one taking LocalApi&.
int runUser(LocalApi& p_objApi, const std::vector<std::string>& p_vecArgs, std::ostream& p_out) {
    return runOnvifUser(p_objApi, p_vecArgs, p_out);
}

}  // namespace

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> kTable = {
        {"start", runHeld},
        {"stop", nullptr},
        {"serve", runServe},
        {"user", runUser, runOnvifUser},
        {"onvif-user", runUser, runOnvifUser},
    };
    return kTable;
}

const Subcommand* findSubcommand(const std::string& p_strName) {
    for (const Subcommand& stSub : subcommands())
        if (p_strName == stSub.name) return &stSub;
    return nullptr;
}

}  // namespace sensorctl
