// A bare TCP client for the server's tests: it sends what a test says, byte by
// byte if need be, which no HTTP client library does on purpose.
#ifndef RAWCLIENT_H
#define RAWCLIENT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

class RawClient {
  public:
    // From p_szSource when given: any 127.x.y.z is a client of its own to the
    // server's per-address limit.
    explicit RawClient(int p_nPort, const char* p_szSource = nullptr,
                       const char* p_szTo = "127.0.0.1")
        : m_nSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in stAddr = {};
        if (p_szSource) {
            stAddr.sin_family = AF_INET;
            inet_pton(AF_INET, p_szSource, &stAddr.sin_addr);
            if (bind(m_nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof(stAddr)) != 0) return;
        }
        stAddr.sin_family = AF_INET;
        stAddr.sin_port = htons((uint16_t)p_nPort);
        inet_pton(AF_INET, p_szTo, &stAddr.sin_addr);
        m_bConnected =
            connect(m_nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof(stAddr)) == 0;
    }
    ~RawClient() { close(m_nSocket); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_bConnected; }
    bool send(const std::string& p_strText) {
        return ::send(m_nSocket, p_strText.data(), p_strText.size(), MSG_NOSIGNAL) ==
               (ssize_t)p_strText.size();
    }
    // Reads until p_strUntil has come, the peer closed or p_tWait passed; all
    // that came so far is in text().
    bool readUntil(const std::string& p_strUntil,
                   std::chrono::milliseconds p_tWait = std::chrono::seconds(10)) {
        const auto tEnd = std::chrono::steady_clock::now() + p_tWait;
        while (m_strText.find(p_strUntil) == std::string::npos) {
            if (!readSome(tEnd)) return false;
        }
        return true;
    }
    // True when the peer closed the connection (or reset it) within p_tWait.
    bool closedWithin(std::chrono::milliseconds p_tWait) {
        const auto tEnd = std::chrono::steady_clock::now() + p_tWait;
        while (readSome(tEnd)) {
        }
        return m_bClosed;
    }
    const std::string& text() const { return m_strText; }

  private:
    bool readSome(std::chrono::steady_clock::time_point p_tEnd) {
        if (m_bClosed) return false;
        const auto tLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
            p_tEnd - std::chrono::steady_clock::now());
        pollfd stPoll = {m_nSocket, POLLIN, 0};
        if (tLeft.count() <= 0 || poll(&stPoll, 1, (int)tLeft.count()) <= 0) return false;
        char achBuffer[4096];
        const ssize_t nRead = recv(m_nSocket, achBuffer, sizeof(achBuffer), 0);
        if (nRead <= 0) {
            m_bClosed = true;
            return false;
        }
        m_strText.append(achBuffer, (size_t)nRead);
        return true;
    }

    const int m_nSocket;
    bool m_bConnected = false;
    bool m_bClosed = false;
    std::string m_strText;
};

#endif
