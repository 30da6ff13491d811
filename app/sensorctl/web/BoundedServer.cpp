/*
 * Takes over an accepted connection from the HTTP library: a thread of ConnectionThreads runs
 * process_and_close_socket, which either sends a 503 or serves requests in a loop over one
 * DeadlineStream, with TLS once useTls has stored a context. waitForRequest bounds the idle time
 * between requests, while the stream's deadline bounds the request itself. Both the wait and the
 * loop watch stopping(), so an idle connection ends soon after the listening socket is gone.
 */
#include "BoundedServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ConnectionThreads.h"
#include "DeadlineStream.h"

namespace {

using std::chrono::milliseconds;

// A kept-alive connection serves this many requests before it is closed.
constexpr size_t kRequestsPerConnection = 1000;
// How often a waiting connection looks whether the server stops.
constexpr milliseconds kStopCheck{100};

// SO_REUSEADDR only: a restarted server may bind while old connections linger,
// but no second server can listen on a port in use, as SO_REUSEPORT lets it.
void listeningOptions(socket_t p_nSocket) {
    int nYes = 1;
    setsockopt(p_nSocket, SOL_SOCKET, SO_REUSEADDR, &nYes, sizeof(nYes));
}

void refuse(int p_nSocket, size_t p_nBound) {
    const std::string strBody = "{\"error\":\"the camera serves " + std::to_string(p_nBound) +
                                " connections at most; try again shortly\"}";
    const std::string strAnswer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(strBody.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" +
        strBody;
    // Never waits: the accepting thread refuses, and a full buffer only loses the answer.
    (void)!send(p_nSocket, strAnswer.data(), strAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool pendingTls(SSL* p_pTls) { return p_pTls && SSL_pending(p_pTls) > 0; }

// Reports the oldest error in OpenSSL's queue for this thread and drops the rest, so that a later
// failure does not show a stale reason.
std::string tlsError(const std::string& p_strWhat) {
    char achText[256] = "";
    ERR_error_string_n(ERR_get_error(), achText, sizeof achText);
    ERR_clear_error();
    return p_strWhat + ": " + achText;
}

}  // namespace

BoundedServer::BoundedServer(const ServerLimits& p_stLimits) : m_stLimits(p_stLimits) {
    set_socket_options(listeningOptions);
    set_tcp_nodelay(true);
    // The library calls this when it starts to listen and deletes the queue itself. The bound is
    // read through this, so the server must outlive the call.
    new_task_queue = [this] { return new ConnectionThreads(m_stLimits.connections); };
}

bool BoundedServer::useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                           std::string& p_strError) {
    // Built in a local pointer and moved to m_pTls only after the last check, so a failure at any
    // step frees the context and leaves tls() as it was.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> pContext(SSL_CTX_new(TLS_server_method()),
                                                               SSL_CTX_free);
    if (!pContext) {
        p_strError = tlsError("cannot set up TLS");
        return false;
    }
    SSL_CTX_set_min_proto_version(pContext.get(), TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(pContext.get(), p_strCertFile.c_str()) != 1) {
        p_strError = tlsError("cannot read the certificate " + p_strCertFile);
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(pContext.get(), p_strKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        p_strError = tlsError("cannot read the key " + p_strKeyFile);
        return false;
    }
    if (SSL_CTX_check_private_key(pContext.get()) != 1) {
        p_strError = tlsError("the key " + p_strKeyFile + " does not belong to the certificate");
        return false;
    }
    m_pTls = std::move(pContext);
    return true;
}

// A second listen() on a socket that already listens only changes its backlog. It needs svr_sock_,
// which the bind sets.
void BoundedServer::widenBacklog() { ::listen(svr_sock_, (int)m_stLimits.connections); }

// Waits in slices so that a stop is noticed: with 250 ms of keep-alive the polls last up to 100,
// 100 and about 50 ms. A hang-up also makes poll return above zero and so gives true; the read
// that follows then finds the end of the connection.
bool BoundedServer::waitForRequest(int p_nSocket) const {
    const auto tEnd = std::chrono::steady_clock::now() + m_stLimits.keepAlive;
    while (!stopping()) {
        const auto tLeft =
            std::chrono::duration_cast<milliseconds>(tEnd - std::chrono::steady_clock::now());
        if (tLeft.count() <= 0) return false;
        pollfd stPoll = {p_nSocket, POLLIN, 0};
        const int nReady = poll(&stPoll, 1, (int)std::min(tLeft, kStopCheck).count());
        if (nReady > 0) return true;
        // An interrupted poll goes round again with the time left computed anew, so signals cannot
        // stretch the keep-alive time.
        if (nReady < 0 && errno != EINTR) return false;
    }
    return false;
}

bool BoundedServer::process_and_close_socket(socket_t p_nSocket) {
    bool bServed = false;
    // True only when enqueue() runs this on the accepting thread, so this branch must not wait for
    // the client.
    if (ConnectionThreads::refusing()) {
        refuse(p_nSocket, m_stLimits.connections);
    } else {
        int nYes = 1;
        setsockopt(p_nSocket, IPPROTO_TCP, TCP_NODELAY, &nYes, sizeof(nYes));
        // Declared before the stream, which keeps the raw pointer: the stream is destroyed first,
        // then the session, and the socket is closed after both.
        std::unique_ptr<SSL, decltype(&SSL_free)> pTls(m_pTls ? SSL_new(m_pTls.get()) : nullptr,
                                                       SSL_free);
        // TLS waits on its socket by poll, never in a blocking call.
        if (pTls) fcntl(p_nSocket, F_SETFL, fcntl(p_nSocket, F_GETFL) | O_NONBLOCK);
        DeadlineStream objStream(p_nSocket, {m_stLimits.read, m_stLimits.request, m_stLimits.write},
                                 pTls.get());
        // A plain connection is open at once, a TLS one only after its handshake. If SSL_new
        // fails, this stays false and the connection is closed rather than served in plain text.
        bool bOpen = !m_pTls;
        if (pTls && SSL_set_fd(pTls.get(), p_nSocket) == 1) {
            // The handshake runs against the request deadline, which until this call is the moment
            // the stream was built and so already past.
            objStream.startRequest();
            bOpen = objStream.acceptTls();
            ERR_clear_error();
        }
        // Bytes that TLS has already decrypted no longer make the socket readable, so they are
        // asked for first; poll alone could wait out the keep-alive time with a request at hand.
        for (size_t nLeft = kRequestsPerConnection;
             bOpen && nLeft > 0 && (pendingTls(pTls.get()) || waitForRequest(p_nSocket)); --nLeft) {
            objStream.startRequest();
            bool bClosed = false;
            // The last request allowed, or one served during a stop, is passed as closing, so that
            // the library can tell the client not to reuse the connection.
            bServed = process_request(objStream, nLeft == 1 || stopping(), bClosed, nullptr);
            if (!bServed || bClosed) break;
        }
        if (pTls && bOpen) SSL_shutdown(pTls.get());  // once: a peer gone does not wait
        // The error queue belongs to the thread, which may serve another connection next, and
        // SSL_get_error would take a leftover entry for that one's failure.
        ERR_clear_error();
    }
    // Both branches end here, since this hook owns the socket and must close it.
    shutdown(p_nSocket, SHUT_RDWR);
    close(p_nSocket);
    return bServed;
}
