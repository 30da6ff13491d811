// The HTTP library's server with this program's own connection handling: a
// thread for each connection up to a bound, deadlines for slow clients, small
// answers sent at once (TCP_NODELAY) and a port that is never shared with
// another server. The library's requests, routes and answers stay as they are.
// The library's TLS server does its TLS in the very hook this class takes over,
// so TLS is done here, on the same OpenSSL, in the same connection loop.
#ifndef BOUNDEDSERVER_H
#define BOUNDEDSERVER_H

#include <httplib.h>
#include <openssl/ssl.h>

#include <memory>

#include "WebServer.h"

class BoundedServer : public httplib::Server {
  public:
    explicit BoundedServer(const ServerLimits& p_stLimits);

    // After a bind: the library listens with a backlog of 5, so that a burst of
    // connections (a browser opens six at once) waits for SYN retries of a second
    // and more; the queue takes as many as may be served.
    void widenBacklog();

    // Before listening: HTTPS with these PEM files; false with the reason.
    bool useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                std::string& p_strError);
    bool tls() const { return (bool)m_pTls; }

    const ServerLimits& limits() const { return m_stLimits; }
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

  private:
    // The library's own hook for a transport of its own (as its TLS server has).
    bool process_and_close_socket(socket_t p_nSocket) override;
    bool waitForRequest(int p_nSocket) const;

    const ServerLimits m_stLimits;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_pTls{nullptr, SSL_CTX_free};
};

#endif
