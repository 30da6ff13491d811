#include "Subcommands.h"

#include "OnvifUserCommand.h"
#include "Serve.h"

namespace sensorctl {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> kTable = {
        {"serve",
         "serve [--port N] [--listen ADDRESS] [--lang ID] "
         "[--onvif [--onvif-map FILE] [--no-discovery]] [--tls [--cert FILE --key FILE] | "
         "--insecure] [--idle SECONDS]",
         "the settings page in a browser, on 127.0.0.1 port 8088 unless told otherwise; "
         "--onvif adds the ONVIF services, found by WS-Discovery unless --no-discovery; "
         "beyond loopback users sign in, over TLS",
         runServe},
        {"user", "user [--remove] NAME",
         "adds or changes a user of the page and of ONVIF (the password on standard input), "
         "or removes one",
         runOnvifUser},
        {"onvif-user", "onvif-user [--remove] NAME", "the former name of `user`", runOnvifUser},
    };
    return kTable;
}

const Subcommand* findSubcommand(const std::string& p_strName) {
    for (const Subcommand& stSub : subcommands())
        if (p_strName == stSub.name) return &stSub;
    return nullptr;
}

}  // namespace sensorctl
