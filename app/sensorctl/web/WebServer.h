// The HTTP server of `sensorctl serve`: the settings page and its JSON API, in
// the process that runs the controller, so the sensor thread keeps switching
// schemes while the page is open.
#ifndef WEBSERVER_H
#define WEBSERVER_H

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EventHub.h"
#include "WebApi.h"

struct SignInGate;

// How long a client may take, and how many may be served at once. A kept-alive
// connection and an event stream each hold a thread of their own.
struct ServerLimits {
    size_t connections = 128;  // more are answered 503 and closed at once
    // The longest wait for a request's next bytes: shorter than a slow client's
    // pace of a byte every 2 s, longer than a busy machine's hiccup.
    std::chrono::milliseconds read{1500};
    std::chrono::milliseconds request{5000};    // a request's head and body, all of it
    std::chrono::milliseconds write{5000};      // the longest wait until the client takes bytes
    std::chrono::milliseconds keepAlive{5000};  // an idle connection is closed after this
    // An event stream writes a comment when idle this long, so a dead peer is found.
    std::chrono::milliseconds eventBeat{10000};
};

// A route outside the JSON API: the handler gets the request's body and
// headers (names in lower case) and sets the status, content type, body and
// any further headers.
struct RawRequest {
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
};
struct RawResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::map<std::string, std::string> headers;
};
struct RawRoute {
    std::string path;
    std::function<void(const RawRequest&, RawResponse&)> handler;
    std::string method = "POST";  // or "GET"
};

// The answer to a request the server refuses itself (an unknown path, a body
// too large): its HTTP status and the reason.
using RawErrors = std::function<void(int, const std::string&, RawResponse&)>;

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackAddress(const std::string& p_strAddress);

class WebServer {
  public:
    static constexpr int kDefaultPort = 8088;
    // Larger bodies are refused before they are read (413).
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    explicit WebServer(std::vector<ApiRoute> p_vecRoutes,
                       const ServerLimits& p_stLimits = ServerLimits());
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Before run().
    void addRawRoute(RawRoute p_stRoute);
    // Refusals of the server's own under that path prefix are answered by
    // p_fnErrors, in the protocol spoken there, instead of in JSON.
    void answerErrorsUnder(const std::string& p_strPrefix, RawErrors p_fnErrors);
    // Every request but the ONVIF services' then needs a signed-in user.
    void requireSignIn(const SignInGate& p_stGate);
    // Serves HTTPS with the certificate chain and key of these PEM files; false
    // with the reason when they do not load or do not match.
    bool useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                std::string& p_strError);
    // Binds the address and port; port 0 lets the system choose a free one. A
    // port that another server listens on is an error, never shared.
    bool bind(const std::string& p_strAddress, int p_nPort, std::string& p_strError);
    int port() const;
    // Serves until stop(); false when the server could not listen.
    bool run();
    bool isRunning() const;
    void stop();
    // What GET /api/events streams to every open page.
    EventHub& events();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

#endif
