#include "WebServer.h"

#include <arpa/inet.h>

#include <iostream>
#include <optional>
#include <set>

#include "HttpDaemon.h"
#include "JsonReader.h"
#include "PageFiles.h"
#include "SignInGate.h"

namespace {

using sensorctl::because;
using sensorctl::Why;

// Deeper JSON than any request needs is refused before it is built.
constexpr int kMaxJsonDepth = 8;

// Answers never fail on text the user sent: bytes that are not UTF-8 are
// replaced when they are echoed back in a reason.
std::string dumpJson(const Json& p_json) {
    return p_json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void sendError(RawResponse& p_res, const ApiError& p_stError) {
    p_res.status = p_stError.status;
    p_res.body = dumpJson(errorJson(p_stError));
    p_res.contentType = "application/json";
}

std::string headerOf(const RawRequest& p_req, const std::string& p_strName) {
    const auto it = p_req.headers.find(p_strName);
    return it == p_req.headers.end() ? "" : it->second;
}

// Drops the port: "localhost:8080" gives "localhost", "[::1]:8080" gives "[::1]". When a bracket
// is not closed, find returns npos, npos + 1 wraps to 0, and the empty result matches no loopback
// name.
std::string hostName(const std::string& p_strHost) {
    if (!p_strHost.empty() && p_strHost[0] == '[')
        return p_strHost.substr(0, p_strHost.find(']') + 1);
    return p_strHost.substr(0, p_strHost.find(':'));
}

// A page from another site may make the user's browser send requests here:
// only a JSON POST (which browsers send cross-site only after asking) from the
// page's own origin may change anything, and a server on the loopback
// address answers only names of the loopback, so a rebound DNS name gets nothing.
std::optional<sensorctl::Reason> refusal(const RawRequest& p_req, bool p_bLoopback, bool p_bTls) {
    const std::string strHost = headerOf(p_req, "host");
    if (p_bLoopback) {
        static const std::set<std::string> kLocal = {"localhost", "127.0.0.1", "[::1]"};
        if (!kLocal.count(hostName(strHost))) return because(Why::LoopbackOnly);
    }
    const std::string strOrigin = (p_bTls ? "https://" : "http://") + strHost;
    if (p_req.headers.count("origin") && headerOf(p_req, "origin") != strOrigin)
        return because(Why::OtherSite);
    return std::nullopt;
}

bool isJsonType(const RawRequest& p_req) {
    const std::string strType = headerOf(p_req, "content-type");
    return strType.compare(0, 16, "application/json") == 0 &&
           (strType.size() == 16 || strType[16] == ';');
}

Json parseBody(const RawRequest& p_req) {
    if (!isJsonType(p_req)) throw ApiError(415, because(Why::NotJsonType));
    if (p_req.body.empty()) return Json::object();
    Json body;
    try {
        body = sensorctl::readJson(p_req.body, kMaxJsonDepth);
    } catch (const sensorctl::JsonRefusal& e) {
        if (e.kind == sensorctl::JsonRefusal::Twice)
            throw ApiError(400, because(Why::MemberTwice, {{"name", e.place}}));
        throw ApiError(400, because(Why::TooDeep, {{"most", std::to_string(kMaxJsonDepth)}}));
    } catch (const Json::parse_error& e) {
        // The library's own text names its grammar and exception ids, which tell a user nothing.
        const bool bUtf8 = std::string(e.what()).find("UTF-8") != std::string::npos;
        throw ApiError(400, because(bUtf8 ? Why::MalformedUtf8 : Why::MalformedJson,
                                    {{"byte", std::to_string(e.byte)}}));
    } catch (const Json::out_of_range&) {
        throw ApiError(400, because(Why::NumberTooLarge));
    }
    if (!body.is_object()) throw ApiError(400, because(Why::NotObject));
    return body;
}

void answer(const ApiRoute& p_route, const RawRequest& p_req, RawResponse& p_res) {
    try {
        ApiRequest objReq;
        objReq.body = p_route.method == "POST" ? parseBody(p_req) : Json::object();
        objReq.query = p_req.query;
        p_res.body = dumpJson(p_route.handler(objReq));
        p_res.contentType = "application/json";
    } catch (const ApiError& e) {
        sendError(p_res, e);
    } catch (const Json::exception&) {
        // A handler read a field as a type the client did not send.
        sendError(p_res, ApiError(400, because(Why::WrongType)));
    }
}

// Every event of the hub to one page, as long as it stays open, from the
// server's loop: the stream is parked between events.
std::shared_ptr<StreamBody> eventStream(EventHub& p_hub) {
    auto pBody = std::make_shared<StreamBody>();
    bool bStarted = false;
    uint64_t nSeen = p_hub.last();
    pBody->pull = [&p_hub, bStarted, nSeen](std::string& p_strOut, bool p_bBeat) mutable {
        // The page waits this long before it opens a lost stream again.
        if (!bStarted) p_strOut = "retry: 2000\n\n";
        bStarted = true;
        p_strOut += p_hub.next(nSeen, std::chrono::milliseconds(0));
        if (p_strOut.empty() && p_bBeat) p_strOut = ": keep-alive\n\n";
        return true;
    };
    return pBody;
}

using Handler = std::function<void(const RawRequest&, RawResponse&)>;

}  // namespace

bool isLoopbackAddress(const std::string& p_strAddress) {
    in_addr v4;
    in6_addr v6;
    if (p_strAddress == "localhost") return true;
    // The address is in network order, so ntohl puts its first byte on top: the whole of 127.x
    // counts as loopback, not just 127.0.0.1. Names other than localhost are not resolved and end
    // up as false.
    if (inet_pton(AF_INET, p_strAddress.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return inet_pton(AF_INET6, p_strAddress.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

struct WebServer::Impl {
    explicit Impl(const ServerLimits& p_stLimits);
    void serve(const RawRequest& p_req, RawResponse& p_res) const;
    // The server's own refusal, in the protocol of the path's prefix if one has its own.
    void refuse(const RawRequest& p_req, RawResponse& p_res, int p_nStatus,
                const sensorctl::Reason& p_stWhy) const;
    void route(const std::string& p_strMethod, const std::string& p_strPath, Handler p_fn) {
        routes[p_strPath][p_strMethod] = std::move(p_fn);
    }

    HttpDaemon daemon;
    EventHub events;
    std::vector<ApiRoute> apiRoutes;
    // By path, then method; filled before run() and only read after.
    std::map<std::string, std::map<std::string, Handler>> routes;
    std::unique_ptr<SignInGate> gate;
    bool bLoopback = true;
    std::string rawErrorPrefix;
    RawErrors rawErrors;
};

WebServer::Impl::Impl(const ServerLimits& p_stLimits)
    : daemon(
          p_stLimits, [this](const RawRequest& p_req, RawResponse& p_res) { serve(p_req, p_res); },
          kMaxBodyBytes,
          [this](const RawRequest& p_req) {
              RawResponse stRes;
              refuse(p_req, stRes, 413,
                     because(Why::BodyTooLarge, {{"most", std::to_string(kMaxBodyBytes)}}));
              stRes.headers["Connection"] = "close";
              return stRes;
          }) {}

void WebServer::Impl::refuse(const RawRequest& p_req, RawResponse& p_res, int p_nStatus,
                             const sensorctl::Reason& p_stWhy) const {
    if (rawErrors && !rawErrorPrefix.empty() &&
        p_req.path.compare(0, rawErrorPrefix.size(), rawErrorPrefix) == 0) {
        rawErrors(p_nStatus, p_stWhy.text, p_res);
        return;
    }
    sendError(p_res, ApiError(p_nStatus, p_stWhy));
}

void WebServer::Impl::serve(const RawRequest& p_req, RawResponse& p_res) const {
    try {
        if (const std::optional<sensorctl::Reason> optWhy =
                refusal(p_req, bLoopback, daemon.tls())) {
            sendError(p_res, ApiError(403, *optWhy));
            return;
        }
        if (gate && answerAtGate(*gate, p_req, p_res)) return;
        const auto itPath = routes.find(p_req.path);
        if (itPath == routes.end()) {
            refuse(p_req, p_res, 404, because(Why::NoPage, {{"path", p_req.path}}));
            return;
        }
        // HEAD is GET without the body, which the loop leaves out.
        const std::string strMethod = p_req.method == "HEAD" ? "GET" : p_req.method;
        const auto itMethod = itPath->second.find(strMethod);
        if (itMethod != itPath->second.end()) {
            itMethod->second(p_req, p_res);
            return;
        }
        // A known path asked with another method is told which ones it takes.
        std::string strAllow;
        for (const auto& entry : itPath->second)
            strAllow += (strAllow.empty() ? "" : ", ") + entry.first;
        refuse(p_req, p_res, 405,
               because(Why::NotAllowed, {{"method", p_req.method}, {"allowed", strAllow}}));
        p_res.headers["Allow"] = strAllow;
    } catch (const std::exception& e) {
        // A library's text is for the log, not for the page.
        std::cerr << "sensorctl serve: internal error: " << e.what() << std::endl;
        p_res = RawResponse();
        sendError(p_res, ApiError(500, because(Why::Internal)));
    }
}

WebServer::WebServer(std::vector<ApiRoute> p_vecRoutes, const ServerLimits& p_stLimits)
    : m_pImpl(new Impl(p_stLimits)) {
    Impl& impl = *m_pImpl;
    impl.apiRoutes = std::move(p_vecRoutes);
    for (const ApiRoute& route : impl.apiRoutes)
        impl.route(route.method, route.path, [&route](const RawRequest& p_req, RawResponse& p_res) {
            answer(route, p_req, p_res);
        });
    impl.route("GET", "/api/events", [&impl](const RawRequest&, RawResponse& p_res) {
        p_res.contentType = "text/event-stream";
        p_res.headers["Cache-Control"] = "no-store";
        p_res.stream = eventStream(impl.events);
    });
    impl.events.onPublish([&impl] { impl.daemon.wake(); });
    for (size_t i = 0; i < kPageFileCount; ++i) {
        const PageFile& file = kPageFiles[i];
        const std::string strPath = file.path == std::string("/index.html") ? "/" : file.path;
        impl.route("GET", strPath, [&file](const RawRequest&, RawResponse& p_res) {
            p_res.body.assign(reinterpret_cast<const char*>(file.data), file.size);
            p_res.contentType = file.type;
            p_res.headers["Cache-Control"] = "no-store";
        });
    }
}

WebServer::~WebServer() = default;

void WebServer::addRawRoute(RawRoute p_stRoute) {
    m_pImpl->route(p_stRoute.method, p_stRoute.path, std::move(p_stRoute.handler));
}

void WebServer::answerErrorsUnder(const std::string& p_strPrefix, RawErrors p_fnErrors) {
    m_pImpl->rawErrorPrefix = p_strPrefix;
    m_pImpl->rawErrors = std::move(p_fnErrors);
}

void WebServer::requireSignIn(const SignInGate& p_stGate) {
    m_pImpl->gate = std::make_unique<SignInGate>(p_stGate);
    const SignInGate& stGate = *m_pImpl->gate;
    m_pImpl->route("POST", "/api/signin", [&stGate](const RawRequest& p_req, RawResponse& p_res) {
        answerSignIn(stGate, p_req, p_res);
    });
    m_pImpl->route("POST", "/api/signout", [&stGate](const RawRequest& p_req, RawResponse& p_res) {
        answerSignOut(stGate, p_req, p_res);
    });
}

bool WebServer::useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                       std::string& p_strError) {
    return m_pImpl->daemon.useTls(p_strCertFile, p_strKeyFile, p_strError);
}

bool WebServer::bind(const std::string& p_strAddress, int p_nPort, std::string& p_strError) {
    m_pImpl->bLoopback = isLoopbackAddress(p_strAddress);
    return m_pImpl->daemon.bind(p_strAddress, p_nPort, p_strError);
}

int WebServer::port() const { return m_pImpl->daemon.port(); }

bool WebServer::run() { return m_pImpl->daemon.run(); }

bool WebServer::isRunning() const { return m_pImpl->daemon.isRunning(); }

void WebServer::stop() { m_pImpl->daemon.stop(); }

EventHub& WebServer::events() { return m_pImpl->events; }

void WebServer::wake() { m_pImpl->daemon.wake(); }
