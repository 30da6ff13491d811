/*
 * Gives the HTTP library buffered reads and bounded writes on one socket, plain or through TLS.
 * read() hands out the buffer and calls receive() only when it is empty; receive() and acceptTls()
 * keep to the deadline set by startRequest(), which must therefore come before each request. TLS
 * calls never block: waitForTls() polls for what the session wants, and the caller then repeats
 * the call.
 */
#include "DeadlineStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

using std::chrono::milliseconds;

bool pollFor(int p_nSocket, short p_nEvents, milliseconds p_tWait) {
    pollfd stPoll = {p_nSocket, p_nEvents, 0};
    int nReady;
    do {
        // A negative timeout would make poll wait forever, so it is raised to zero.
        nReady = poll(&stPoll, 1, (int)std::max<int64_t>(0, p_tWait.count()));
    } while (nReady < 0 && errno == EINTR);
    // An error or hang-up alone, without the event asked for, counts as not ready.
    return nReady > 0 && (stPoll.revents & p_nEvents);
}

using AddressOf = int (*)(int, sockaddr*, socklen_t*);

// When the address cannot be had, the name stays empty and the port 0.
void nameOf(AddressOf p_fnAddress, int p_nSocket, std::string& p_strIp, int& p_nPort) {
    sockaddr_storage stAddr = {};
    socklen_t nLen = sizeof(stAddr);
    char achHost[NI_MAXHOST] = "", achPort[NI_MAXSERV] = "0";
    if (p_fnAddress(p_nSocket, reinterpret_cast<sockaddr*>(&stAddr), &nLen) == 0)
        getnameinfo(reinterpret_cast<sockaddr*>(&stAddr), nLen, achHost, sizeof(achHost), achPort,
                    sizeof(achPort), NI_NUMERICHOST | NI_NUMERICSERV);
    p_strIp = achHost;
    p_nPort = atoi(achPort);
}

}  // namespace

bool DeadlineStream::waitForTls(int p_nResult, Clock::time_point p_tUntil) const {
    // Must directly follow the failed call on the same thread, since it reads that thread's error
    // queue. Anything but a want of the socket is final. A read may want to write and a write to
    // read, so the direction comes from the session, not from the caller.
    const int nWhy = SSL_get_error(m_pTls, p_nResult);
    if (nWhy != SSL_ERROR_WANT_READ && nWhy != SSL_ERROR_WANT_WRITE) return false;
    const auto tLeft = std::chrono::duration_cast<milliseconds>(p_tUntil - Clock::now());
    return tLeft.count() > 0 &&
           pollFor(m_nSocket, nWhy == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, tLeft);
}

bool DeadlineStream::acceptTls() {
    int nResult;
    while ((nResult = SSL_accept(m_pTls)) != 1)
        if (!waitForTls(nResult, m_tDeadline)) return false;
    return true;
}

bool DeadlineStream::is_readable() const {
    // Bytes already received count as readable even after the deadline. Otherwise the shorter
    // limit holds: with a read wait of 5 s and 2 s left of the request, poll waits 2 s.
    if (m_nBufferAt < m_nBuffered) return true;
    if (m_pTls && SSL_pending(m_pTls) > 0) return true;
    const auto tLeft = std::chrono::duration_cast<milliseconds>(m_tDeadline - Clock::now());
    if (tLeft.count() <= 0) return false;
    return pollFor(m_nSocket, POLLIN, std::min(m_stLimits.read, tLeft));
}

// A peer that hung up or reset is found here, before anything more is written.
bool DeadlineStream::is_writable() const {
    pollfd stPoll = {m_nSocket, POLLRDHUP, 0};
    if (poll(&stPoll, 1, 0) > 0) return false;
    return pollFor(m_nSocket, POLLOUT, m_stLimits.write);
}

ssize_t DeadlineStream::read(char* p_pData, size_t p_nSize) {
    if (m_nBufferAt == m_nBuffered) {
        const ssize_t nRead = receive();
        // Zero is the peer's end and a negative value a failure or timeout; both go to the library
        // with the buffer still empty.
        if (nRead <= 0) return nRead;
        m_nBufferAt = 0;
        m_nBuffered = (size_t)nRead;
    }
    // May return less than asked: with 3 bytes left in the buffer, a read of 10 gives 3, and the
    // next call receives again.
    const size_t nCopy = std::min(p_nSize, m_nBuffered - m_nBufferAt);
    std::copy_n(m_achBuffer + m_nBufferAt, nCopy, p_pData);
    m_nBufferAt += nCopy;
    return (ssize_t)nCopy;
}

// A TLS record may need more bytes than one poll brings: each wait is bound
// by the read wait and the request's deadline, as for plain reads.
ssize_t DeadlineStream::receive() {
    if (!is_readable()) return -1;
    if (!m_pTls) {
        ssize_t nRead;
        do {
            nRead = recv(m_nSocket, m_achBuffer, sizeof(m_achBuffer), 0);
        } while (nRead < 0 && errno == EINTR);
        return nRead;
    }
    int nRead;
    while ((nRead = SSL_read(m_pTls, m_achBuffer, sizeof(m_achBuffer))) <= 0) {
        // The peer closed its TLS session properly, which is reported like the end of a plain
        // connection.
        if (SSL_get_error(m_pTls, nRead) == SSL_ERROR_ZERO_RETURN) return 0;
        const auto tUntil = std::min(m_tDeadline, Clock::now() + m_stLimits.read);
        if (!waitForTls(nRead, tUntil)) return -1;
    }
    return nRead;
}

ssize_t DeadlineStream::write(const char* p_pData, size_t p_nSize) {
    if (m_pTls) {
        // OpenSSL leaves SSL_write with a length of zero undefined.
        if (p_nSize == 0) return 0;
        int nSent;
        // SSL_write takes an int, so a larger block is cut to 1 GiB and the count returned tells
        // how much went out. The size is fixed outside the loop because OpenSSL expects a repeated
        // write to have the same arguments.
        const int nSize = (int)std::min<size_t>(p_nSize, 1 << 30);
        while ((nSent = SSL_write(m_pTls, p_pData, nSize)) <= 0)
            if (!waitForTls(nSent, Clock::now() + m_stLimits.write)) return -1;
        return nSent;
    }
    if (!pollFor(m_nSocket, POLLOUT, m_stLimits.write)) return -1;
    ssize_t nSent;
    do {
        // Without MSG_NOSIGNAL a peer that has gone would raise SIGPIPE, which by default ends the
        // process; this way send fails with an error.
        nSent = send(m_nSocket, p_pData, p_nSize, MSG_NOSIGNAL);
    } while (nSent < 0 && errno == EINTR);
    return nSent;
}

void DeadlineStream::get_remote_ip_and_port(std::string& p_strIp, int& p_nPort) const {
    nameOf(getpeername, m_nSocket, p_strIp, p_nPort);
}

void DeadlineStream::get_local_ip_and_port(std::string& p_strIp, int& p_nPort) const {
    nameOf(getsockname, m_nSocket, p_strIp, p_nPort);
}
