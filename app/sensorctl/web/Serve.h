// `sensorctl serve`: the settings page in a browser, on the opened session.
#ifndef SERVE_H
#define SERVE_H

#include <ostream>
#include <string>
#include <vector>

namespace sensorctl {
class LocalApi;
}

// serve [--port N] [--listen ADDRESS] [--lang ID] [--onvif [--onvif-map FILE] [--no-discovery]]
// [--tls [--cert FILE --key FILE] | --insecure] [--idle SECONDS] [--rtsp-port N]: serves until
// SIGINT or SIGTERM. Beyond loopback every request needs a user signed in (sessions lapse after
// --idle seconds unused). Port 0 takes a free one; the page's address is the first line on p_out,
// the streams' rtsp:// address the next. Gives 0 when stopped, 1 when it cannot listen, 2 for a
// usage error. --lang names the language (id or tag) a page opens in.
int runServe(sensorctl::LocalApi& p_objApi, const std::vector<std::string>& p_vecArgs,
             std::ostream& p_out);

#endif
