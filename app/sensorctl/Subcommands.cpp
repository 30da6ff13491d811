#include "Subcommands.h"

#include "Background.h"
#include "OnvifUserCommand.h"
#include "Serve.h"

namespace sensorctl {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> kTable = {
        {"start", runHeld},           {"stop", nullptr},
        {"serve", runServe},          {"user", runOnvifUser},
        {"onvif-user", runOnvifUser},
    };
    return kTable;
}

const Subcommand* findSubcommand(const std::string& p_strName) {
    for (const Subcommand& stSub : subcommands())
        if (p_strName == stSub.name) return &stSub;
    return nullptr;
}

}  // namespace sensorctl
