// The programs of their own that run from the command line (sensorctl serve,
// not a line of the shell): help, --help, the man page and completion draw
// their words from here, as they do the commands' from the command table.
#include "CommandInfo.h"

namespace sensorctl {

namespace {

const std::vector<FlagInfo>& serveFlags() {
    static const std::vector<FlagInfo> kFlags = {
        {"--port", "the port (0: a free one); 8088 unless given", "N"},
        {"--listen", "the address to listen on; 127.0.0.1 unless given", "ADDRESS"},
        {"--lang",
         "the language a page opens in when neither the user nor the browser chose "
         "one: an id or a tag (zh, en-US)",
         "LANG"},
        {"--onvif", "adds the ONVIF services"},
        {"--onvif-map", "how ONVIF's imaging settings map to keys", "FILE"},
        {"--no-discovery", "ONVIF clients are not answered by WS-Discovery"},
        {"--tls", "HTTPS (needed beyond loopback unless --insecure)"},
        {"--cert", "the TLS certificate (with --tls)", "FILE"},
        {"--key", "the TLS key (with --tls)", "FILE"},
        {"--insecure", "plain HTTP beyond loopback"},
        {"--idle", "a signed-in session lapses after that long unused", "SECONDS"},
        {"--session-age", "a signed-in session lapses after that long however often it is used",
         "SECONDS"},
        {"--per-address", "how many connections one address may hold open", "N"},
        {"--rtsp-port", "the streams' RTSP port (0: a free one); 8554 unless given", "N"},
    };
    return kFlags;
}

std::vector<FlagInfo> startFlags() {
    std::vector<FlagInfo> vecFlags = {{"--serve", "also serve the page; serve's options follow"}};
    vecFlags.insert(vecFlags.end(), serveFlags().begin(), serveFlags().end());
    return vecFlags;
}

}  // namespace

const std::vector<CommandInfo>& programList() {
    static const std::vector<CommandInfo> kList = {
        {"start", "start [--serve [SERVE OPTIONS]]",
         "the camera in the background, its output in the root's .sensorctl.log: later commands "
         "attach to it and what they set stays; --serve also serves the page, with serve's "
         "options",
         "", startFlags(), "start --serve --port 8088",
         "the root's owner: a process that runs until stop"},
        {"stop",
         "stop",
         "end the camera that start (or serve) runs, saying which unsaved changes it lost",
         "",
         {},
         "stop",
         "the root's owner ends; unsaved changes are lost"},
        {"serve",
         "serve [--port N] [--listen ADDRESS] [--lang LANG] "
         "[--onvif [--onvif-map FILE] [--no-discovery]] "
         "[--tls [--cert FILE --key FILE] | --insecure] [--idle SECONDS] [--session-age SECONDS] "
         "[--per-address N] [--rtsp-port N]",
         "the settings page in a browser, on 127.0.0.1 port 8088 unless told otherwise; "
         "--onvif adds the ONVIF services, found by WS-Discovery unless --no-discovery, and the "
         "H.264 streams over RTSP (port 8554 unless --rtsp-port says otherwise); beyond "
         "loopback users sign in, over TLS; Ctrl-C or SIGTERM stops it",
         "", serveFlags(), "serve --port 8088 --lang zh",
         "whatever the page and ONVIF clients change"},
        {"user",
         "user [--remove] NAME",
         "add or change a user of the page and of ONVIF (the password on standard input), or "
         "remove one",
         "NAME  1 to 32 letters, digits, '.', '_' or '-', not starting with '-'",
         {{"--remove", "remove the user"}},
         "user admin",
         "the root's user file"},
        {"onvif-user",
         "onvif-user [--remove] NAME",
         "the former name of user",
         "NAME  as for user",
         {{"--remove", "remove the user"}},
         "onvif-user admin",
         "the root's user file"},
    };
    return kList;
}

}  // namespace sensorctl
