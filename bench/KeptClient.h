// A kept-alive HTTP/1.1 client from a source address of its own, which no
// client library offers: one request at a time, answers read by their length.
#ifndef KEPTCLIENT_H
#define KEPTCLIENT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class KeptClient {
  public:
    KeptClient(const char* p_szSource, const char* p_szTo, int p_nPort)
        : m_nSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in stAddr = {};
        stAddr.sin_family = AF_INET;
        inet_pton(AF_INET, p_szSource, &stAddr.sin_addr);
        if (bind(m_nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof stAddr) != 0) return;
        stAddr.sin_port = htons((uint16_t)p_nPort);
        inet_pton(AF_INET, p_szTo, &stAddr.sin_addr);
        int nYes = 1;
        setsockopt(m_nSocket, IPPROTO_TCP, TCP_NODELAY, &nYes, sizeof nYes);
        m_bOpen = connect(m_nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof stAddr) == 0;
    }
    ~KeptClient() { close(m_nSocket); }
    KeptClient(const KeptClient&) = delete;
    KeptClient& operator=(const KeptClient&) = delete;

    // The answer's status, or 0 when the connection failed or p_nWaitMs passed.
    int ask(const std::string& p_strRequest, std::string& p_strBody, int p_nWaitMs = 5000) {
        if (!m_bOpen || send(m_nSocket, p_strRequest.data(), p_strRequest.size(), MSG_NOSIGNAL) !=
                            (ssize_t)p_strRequest.size())
            return fail();
        size_t nHead;
        while ((nHead = m_strIn.find("\r\n\r\n")) == std::string::npos)
            if (!readSome(p_nWaitMs)) return fail();
        const size_t nLength = lengthOf(m_strIn.substr(0, nHead));
        while (m_strIn.size() < nHead + 4 + nLength)
            if (!readSome(p_nWaitMs)) return fail();
        const int nStatus = atoi(m_strIn.c_str() + m_strIn.find(' ') + 1);
        p_strBody = m_strIn.substr(nHead + 4, nLength);
        m_strIn.erase(0, nHead + 4 + nLength);
        return nStatus;
    }

  private:
    static size_t lengthOf(const std::string& p_strHead) {
        for (const char* szName : {"Content-Length: ", "content-length: "}) {
            const size_t nAt = p_strHead.find(szName);
            if (nAt != std::string::npos) return strtoul(p_strHead.c_str() + nAt + 16, nullptr, 10);
        }
        return 0;
    }
    bool readSome(int p_nWaitMs) {
        pollfd stPoll = {m_nSocket, POLLIN, 0};
        char achBuffer[8192];
        if (poll(&stPoll, 1, p_nWaitMs) != 1) return false;
        const ssize_t nRead = recv(m_nSocket, achBuffer, sizeof achBuffer, 0);
        if (nRead <= 0) return false;
        m_strIn.append(achBuffer, (size_t)nRead);
        return true;
    }
    int fail() {
        m_bOpen = false;
        return 0;
    }

    const int m_nSocket;
    bool m_bOpen = false;
    std::string m_strIn;
};

#endif
