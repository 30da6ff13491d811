// The connections of the web server, on libmicrohttpd: its epoll loop on a few
// threads, its per-address limit and timeouts, and TLS. Requests reach one
// handler whole (head and body); the routes are the caller's.
#ifndef HTTPDAEMON_H
#define HTTPDAEMON_H

#include <functional>
#include <memory>
#include <string>

#include "WebServer.h"

class HttpDaemon {
  public:
    using Handler = std::function<void(const RawRequest&, RawResponse&)>;

    // p_fnTooLarge answers a body over p_nMaxBody bytes, before it is read;
    // the request it gets has its head only.
    using TooLarge = std::function<RawResponse(const RawRequest&)>;
    HttpDaemon(const ServerLimits& p_stLimits, Handler p_fnHandler, size_t p_nMaxBody,
               TooLarge p_fnTooLarge);
    ~HttpDaemon();
    HttpDaemon(const HttpDaemon&) = delete;
    HttpDaemon& operator=(const HttpDaemon&) = delete;

    bool useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                std::string& p_strError);
    bool tls() const;
    bool bind(const std::string& p_strAddress, int p_nPort, std::string& p_strError);
    int port() const;
    bool run();
    bool isRunning() const;
    void stop();
    void wake();

    struct State;

  private:
    std::unique_ptr<State> m_pState;
};

#endif
