#include "WebServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <string.h>

#include <httplib.h>

#include <iostream>
#include <set>

#include "BoundedServer.h"
#include "PageFiles.h"
#include "SignInGate.h"

namespace {

// Deeper JSON than any request needs is refused before it is built.
constexpr int kMaxJsonDepth = 8;

// Answers never fail on text the user sent: bytes that are not UTF-8 are
// replaced when they are echoed back in a reason.
std::string dumpJson(const Json& p_json) {
    return p_json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void sendError(httplib::Response& p_res, int p_nStatus, const std::string& p_strReason) {
    p_res.status = p_nStatus;
    p_res.set_content(dumpJson(Json{{"error", p_strReason}}), "application/json");
}

std::string hostName(const std::string& p_strHost) {
    if (!p_strHost.empty() && p_strHost[0] == '[')
        return p_strHost.substr(0, p_strHost.find(']') + 1);
    return p_strHost.substr(0, p_strHost.find(':'));
}

// A page from another site may make the user's browser send requests here:
// only a JSON POST (which browsers send cross-site only after asking) from the
// page's own origin may change anything, and a server on the loopback
// address answers only names of the loopback, so a rebound DNS name gets nothing.
std::string refusal(const httplib::Request& p_req, bool p_bLoopback, bool p_bTls) {
    const std::string strHost = p_req.get_header_value("Host");
    if (p_bLoopback) {
        static const std::set<std::string> kLocal = {"localhost", "127.0.0.1", "[::1]"};
        if (!kLocal.count(hostName(strHost)))
            return "this server answers only on the loopback address";
    }
    const std::string strOrigin = (p_bTls ? "https://" : "http://") + strHost;
    if (p_req.has_header("Origin") && p_req.get_header_value("Origin") != strOrigin)
        return "requests from another site are refused";
    return "";
}

// Route paths are patterns to the library; a file name's dot means a dot.
std::string escapeDots(const std::string& p_strPath) {
    std::string strOut;
    for (char c : p_strPath) strOut += c == '.' ? std::string("\\.") : std::string(1, c);
    return strOut;
}

bool isJsonType(const httplib::Request& p_req) {
    const std::string strType = p_req.get_header_value("Content-Type");
    return strType.compare(0, 16, "application/json") == 0 &&
           (strType.size() == 16 || strType[16] == ';');
}

Json parseBody(const httplib::Request& p_req) {
    if (!isJsonType(p_req))
        throw ApiError(415, "a request body must be JSON (Content-Type: application/json)");
    if (p_req.body.empty()) return Json::object();
    bool bTooDeep = false;
    Json::parser_callback_t fnDepth = [&bTooDeep](int p_nDepth, Json::parse_event_t, Json&) {
        if (p_nDepth > kMaxJsonDepth) bTooDeep = true;
        return !bTooDeep;
    };
    Json body;
    try {
        body = Json::parse(p_req.body, fnDepth);
    } catch (const Json::parse_error& e) {
        // The library's own text names its grammar and exception ids, which tell a user nothing.
        const bool bUtf8 = std::string(e.what()).find("UTF-8") != std::string::npos;
        throw ApiError(400, "malformed JSON at byte " + std::to_string(e.byte) +
                                (bUtf8 ? ": the text is not valid UTF-8" : ""));
    } catch (const Json::out_of_range&) {
        throw ApiError(400, "a number in the body is too large for any setting");
    }
    if (bTooDeep)
        throw ApiError(400, "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (!body.is_object()) throw ApiError(400, "the request body must be a JSON object");
    return body;
}

void answer(const ApiRoute& p_route, const httplib::Request& p_req, httplib::Response& p_res) {
    try {
        ApiRequest objReq;
        objReq.body = p_route.method == "POST" ? parseBody(p_req) : Json::object();
        for (const auto& param : p_req.params) objReq.query.emplace(param.first, param.second);
        p_res.set_content(dumpJson(p_route.handler(objReq)), "application/json");
    } catch (const ApiError& e) {
        sendError(p_res, e.status, e.what());
    } catch (const Json::exception&) {
        // A handler read a field as a type the client did not send.
        sendError(p_res, 400, "a field of the request has the wrong type");
    }
}

// Every event of the hub to one page, as long as it stays open.
void streamEvents(EventHub& p_hub, const BoundedServer& p_server, httplib::Response& p_res) {
    p_res.set_header("Cache-Control", "no-store");
    const auto tBeat = p_server.limits().eventBeat;
    // A peer that hung up is looked for at least once a second, between beats.
    const auto tSlice = std::min(tBeat, std::chrono::milliseconds(1000));
    struct Position {
        uint64_t seen;
        std::chrono::steady_clock::time_point written;
        bool started = false;
    };
    auto pAt = std::make_shared<Position>(Position{p_hub.last(), {}});
    // Without a length the stream ends with its connection. Not chunked: the
    // library's chunked writer shares a static buffer between its threads, a
    // race that ThreadSanitizer shows with two streams open.
    p_res.set_content_provider("text/event-stream", [&p_hub, &p_server, pAt, tBeat, tSlice](
                                                        size_t, httplib::DataSink& p_sink) {
        // The page waits this long before it opens a lost stream again.
        std::string strText = pAt->started ? p_hub.next(pAt->seen, tSlice) : "retry: 2000\n\n";
        pAt->started = true;
        if (p_server.stopping()) {
            p_sink.done();
            return true;
        }
        const auto tNow = std::chrono::steady_clock::now();
        if (strText.empty() && tNow - pAt->written >= tBeat) strText = ": keep-alive\n\n";
        if (strText.empty()) return true;
        pAt->written = tNow;
        return p_sink.write(strText.data(), strText.size());
    });
}

}  // namespace

bool isLoopbackAddress(const std::string& p_strAddress) {
    in_addr v4;
    in6_addr v6;
    if (p_strAddress == "localhost") return true;
    if (inet_pton(AF_INET, p_strAddress.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return inet_pton(AF_INET6, p_strAddress.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

struct WebServer::Impl {
    explicit Impl(const ServerLimits& p_stLimits) : server(p_stLimits) {}
    BoundedServer server;
    EventHub events;
    std::vector<ApiRoute> routes;
    std::unique_ptr<SignInGate> gate;
    bool bLoopback = true;
    int nPort = -1;
    std::string rawErrorPrefix;
    RawErrors rawErrors;
};

WebServer::WebServer(std::vector<ApiRoute> p_vecRoutes, const ServerLimits& p_stLimits)
    : m_pImpl(new Impl(p_stLimits)) {
    Impl& impl = *m_pImpl;
    impl.routes = std::move(p_vecRoutes);
    BoundedServer& server = impl.server;
    server.set_payload_max_length(kMaxBodyBytes);

    server.set_pre_routing_handler(
        [&impl](const httplib::Request& p_req, httplib::Response& p_res) {
            const std::string strWhy = refusal(p_req, impl.bLoopback, impl.server.tls());
            if (!strWhy.empty())
                sendError(p_res, 403, strWhy);
            else if (!impl.gate || !answerAtGate(*impl.gate, p_req, p_res))
                return httplib::Server::HandlerResponse::Unhandled;
            return httplib::Server::HandlerResponse::Handled;
        });

    std::map<std::string, std::set<std::string>> mapMethods;
    for (const ApiRoute& route : impl.routes) {
        auto fn = [&route](const httplib::Request& p_req, httplib::Response& p_res) {
            answer(route, p_req, p_res);
        };
        if (route.method == "GET")
            server.Get(escapeDots(route.path), fn);
        else
            server.Post(escapeDots(route.path), fn);
        mapMethods[route.path].insert(route.method);
    }
    server.Get("/api/events", [&impl](const httplib::Request&, httplib::Response& p_res) {
        streamEvents(impl.events, impl.server, p_res);
    });
    mapMethods["/api/events"].insert("GET");
    for (size_t i = 0; i < kPageFileCount; ++i) {
        const PageFile& file = kPageFiles[i];
        const std::string strPath = file.path == std::string("/index.html") ? "/" : file.path;
        server.Get(escapeDots(strPath), [&file](const httplib::Request&, httplib::Response& p_res) {
            p_res.set_content(reinterpret_cast<const char*>(file.data), file.size, file.type);
            p_res.set_header("Cache-Control", "no-store");
        });
        mapMethods[strPath].insert("GET");
    }
    // A known path asked with the other method is told which one it takes.
    for (const auto& entry : mapMethods) {
        std::string strAllow;
        for (const std::string& strMethod : entry.second)
            strAllow += (strAllow.empty() ? "" : ", ") + strMethod;
        auto fnWrong = [strAllow](const httplib::Request& p_req, httplib::Response& p_res) {
            sendError(p_res, 405, p_req.method + " is not allowed here; use " + strAllow);
            p_res.set_header("Allow", strAllow);
        };
        const std::string strPattern = escapeDots(entry.first);
        if (!entry.second.count("GET")) server.Get(strPattern, fnWrong);
        if (!entry.second.count("POST")) server.Post(strPattern, fnWrong);
        server.Put(strPattern, fnWrong);
        server.Delete(strPattern, fnWrong);
        server.Patch(strPattern, fnWrong);
    }

    server.set_error_handler([&impl](const httplib::Request& p_req, httplib::Response& p_res) {
        if (!p_res.body.empty()) return;
        std::string strReason;
        if (p_res.status == 404)
            strReason = "no such page: " + p_req.path;
        else if (p_res.status == 413)
            strReason = "request body larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        else if (p_res.status == 400)
            strReason = "malformed HTTP request (a POST needs a JSON body, {} at least)";
        else
            strReason = "request refused (HTTP " + std::to_string(p_res.status) + ")";
        if (impl.rawErrors && !impl.rawErrorPrefix.empty() &&
            p_req.path.compare(0, impl.rawErrorPrefix.size(), impl.rawErrorPrefix) == 0) {
            RawResponse stRes;
            impl.rawErrors(p_res.status, strReason, stRes);
            p_res.status = stRes.status;
            p_res.set_content(stRes.body, stRes.contentType);
            return;
        }
        sendError(p_res, p_res.status, strReason);
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& p_res, const std::exception_ptr& p_ptr) {
            // A library's text is for the log, not for the page.
            try {
                std::rethrow_exception(p_ptr);
            } catch (const std::exception& e) {
                std::cerr << "sensorctl serve: internal error: " << e.what() << std::endl;
            } catch (...) {
            }
            sendError(p_res, 500, "internal error; the server's log says more");
        });
}

WebServer::~WebServer() = default;

void WebServer::addRawRoute(RawRoute p_stRoute) {
    auto fnHandler = std::move(p_stRoute.handler);
    auto fnServe = [fnHandler](const httplib::Request& p_req, httplib::Response& p_res) {
        RawRequest stReq{p_req.path, {}, p_req.body};
        for (const auto& header : p_req.headers) {
            std::string strName = header.first;
            for (char& c : strName) c = (char)tolower((unsigned char)c);
            stReq.headers.emplace(strName, header.second);
        }
        RawResponse stRes;
        fnHandler(stReq, stRes);
        p_res.status = stRes.status;
        p_res.set_content(stRes.body, stRes.contentType);
        for (const auto& header : stRes.headers) p_res.set_header(header.first, header.second);
    };
    if (p_stRoute.method == "GET")
        m_pImpl->server.Get(escapeDots(p_stRoute.path), fnServe);
    else
        m_pImpl->server.Post(escapeDots(p_stRoute.path), fnServe);
}

void WebServer::answerErrorsUnder(const std::string& p_strPrefix, RawErrors p_fnErrors) {
    m_pImpl->rawErrorPrefix = p_strPrefix;
    m_pImpl->rawErrors = std::move(p_fnErrors);
}

void WebServer::requireSignIn(const SignInGate& p_stGate) {
    m_pImpl->gate = std::make_unique<SignInGate>(p_stGate);
    const SignInGate& stGate = *m_pImpl->gate;
    m_pImpl->server.Post("/api/signin",
                         [&stGate](const httplib::Request& p_req, httplib::Response& p_res) {
                             answerSignIn(stGate, p_req, p_res);
                         });
    m_pImpl->server.Post("/api/signout",
                         [&stGate](const httplib::Request& p_req, httplib::Response& p_res) {
                             answerSignOut(stGate, p_req, p_res);
                         });
}

bool WebServer::useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                       std::string& p_strError) {
    return m_pImpl->server.useTls(p_strCertFile, p_strKeyFile, p_strError);
}

bool WebServer::bind(const std::string& p_strAddress, int p_nPort, std::string& p_strError) {
    m_pImpl->bLoopback = isLoopbackAddress(p_strAddress);
    BoundedServer& server = m_pImpl->server;
    int nPort = p_nPort == 0 ? server.bind_to_any_port(p_strAddress)
                             : (server.bind_to_port(p_strAddress, p_nPort) ? p_nPort : -1);
    if (nPort < 0) {
        p_strError = "cannot listen on " + p_strAddress + " port " + std::to_string(p_nPort) +
                     ": " + strerror(errno);
        return false;
    }
    server.widenBacklog();
    m_pImpl->nPort = nPort;
    return true;
}

int WebServer::port() const { return m_pImpl->nPort; }

bool WebServer::run() { return m_pImpl->server.listen_after_bind(); }

bool WebServer::isRunning() const { return m_pImpl->server.is_running(); }

void WebServer::stop() {
    m_pImpl->server.stop();
    m_pImpl->events.wake();
}

EventHub& WebServer::events() { return m_pImpl->events; }
