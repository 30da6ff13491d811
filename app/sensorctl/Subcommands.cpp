#include "Subcommands.h"

#include "OnvifUserCommand.h"
#include "Serve.h"

namespace sensorctl {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> kTable = {
        {"serve", "serve [--port N] [--listen ADDRESS] [--lang ID] [--onvif [--onvif-map FILE]]",
         "the settings page in a browser, on 127.0.0.1 port 8088 unless told otherwise; "
         "--onvif adds the ONVIF services",
         runServe},
        {"onvif-user", "onvif-user [--remove] NAME",
         "adds or changes an ONVIF user (the password on standard input), or removes one",
         runOnvifUser},
    };
    return kTable;
}

const Subcommand* findSubcommand(const std::string& p_strName) {
    for (const Subcommand& stSub : subcommands())
        if (p_strName == stSub.name) return &stSub;
    return nullptr;
}

}  // namespace sensorctl
