// The HTTP server of `sensorctl serve`: the settings page and its JSON API, in
// the process that runs the controller, so the sensor thread keeps switching
// schemes while the page is open.
#ifndef WEBSERVER_H
#define WEBSERVER_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WebApi.h"

// A route outside the JSON API: the handler gets the request's body and
// headers (names in lower case) and sets the status, content type and body.
struct RawRequest {
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
};
struct RawResponse {
    int status = 200;
    std::string contentType;
    std::string body;
};
struct RawRoute {
    std::string path;  // answered for POST
    std::function<void(const RawRequest&, RawResponse&)> handler;
};

class WebServer {
  public:
    static constexpr int kDefaultPort = 8088;
    // Larger bodies are refused before they are read (413).
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    explicit WebServer(std::vector<ApiRoute> p_vecRoutes);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Before run().
    void addRawRoute(RawRoute p_stRoute);
    // Binds the address and port; port 0 lets the system choose a free one.
    bool bind(const std::string& p_strAddress, int p_nPort, std::string& p_strError);
    int port() const;
    // Serves until stop(); false when the server could not listen.
    bool run();
    bool isRunning() const;
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

#endif
