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

// Room for every client. The server is event-driven (libmicrohttpd over epoll):
// an idle connection costs memory only, and a few threads serve them all.
struct ServerLimits {
    // All connections at once. Before it is reached, the kept-alive connections
    // idle longest are closed, so that a new client always gets one.
    size_t connections = 1000;
    // From one address, loopback included: a local viewer is one client too.
    size_t perAddress = 16;
    // To finish the TLS handshake and send a whole request head: a client that
    // trickles a byte every 2 s or never speaks holds its slot no longer.
    std::chrono::seconds head{2};
    std::chrono::seconds keepAlive{5};  // an idle kept-alive connection is closed after this
    // A stream sends a beat when it has been quiet this long, so a gone peer is found.
    std::chrono::milliseconds eventBeat{10000};
    unsigned threads = 2;  // the loop's, reading and writing every connection
    // The handlers' threads, started as requests come and ended when idle, so
    // a slow handler (a flush to flash) holds up no other connection.
    unsigned workers = 8;
    std::chrono::milliseconds workerIdle{5000};
    size_t threadStack = 512 * 1024;  // bytes each; the camera has little address space
};

// A body written while the connection stays open (an event stream, a
// multipart picture stream). The server calls pull() on its own loop, never
// on a thread of the stream's: when the stream starts, after WebServer::wake(),
// and when it has been quiet for ServerLimits::eventBeat (p_bBeat then true).
// pull() appends what is ready now to p_strOut and never waits; nothing
// appended parks the connection (no thread, no timer) until the next wake or
// beat. False ends the stream. pull() is called again only once the client has
// taken what it wrote before, so a slow client is asked less often and skips
// what it missed instead of a queue growing for it. A client that left is
// found at the next write, a beat at the latest.
struct StreamBody {
    std::function<bool(std::string& p_strOut, bool p_bBeat)> pull;
    // 0 for the event streams, of which there may be many: the loop takes
    // what pull() wrote in chunks as small as a connection's own buffer. Else
    // the stream holds a block of this many bytes, as does its socket, and its
    // body runs unchunked to the end of the connection, so that a part as
    // large as a picture goes out in one piece instead of a wake per chunk.
    size_t block = 0;
};

// A route outside the JSON API: the handler gets the request (header names in
// lower case) and sets the status, content type, body and any further headers;
// with a stream set, the body is that stream's instead.
struct RawRequest {
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string method = "GET";
    std::map<std::string, std::string> query = {};
    std::string remoteAddress = "";
};
struct RawResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::map<std::string, std::string> headers;
    std::shared_ptr<StreamBody> stream = nullptr;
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
    // Safe from any thread: every parked stream is pulled again soon.
    void wake();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

#endif
