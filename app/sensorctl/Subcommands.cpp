#include "Subcommands.h"

#include "LocalApi.h"
#include "OnvifUserCommand.h"
#include "Serve.h"

namespace sensorctl {

namespace {

int runUser(LocalApi& p_objApi, const std::vector<std::string>& p_vecArgs, std::ostream& p_out) {
    return runOnvifUser(p_objApi.session().root(), p_vecArgs, p_out);
}

}  // namespace

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> kTable = {
        {"serve",
         "serve [--port N] [--listen ADDRESS] [--lang ID] "
         "[--onvif [--onvif-map FILE] [--no-discovery]] [--tls [--cert FILE --key FILE] | "
         "--insecure] [--idle SECONDS] [--session-age SECONDS] [--per-address N]",
         "the settings page in a browser, on 127.0.0.1 port 8088 unless told otherwise; "
         "--onvif adds the ONVIF services, found by WS-Discovery unless --no-discovery; "
         "beyond loopback users sign in, over TLS",
         runServe},
        {"user", "user [--remove] NAME",
         "adds or changes a user of the page and of ONVIF (the password on standard input), "
         "or removes one; a running owner takes the change at once",
         runUser, runOnvifUser},
        {"onvif-user", "onvif-user [--remove] NAME", "the former name of `user`", runUser,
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
