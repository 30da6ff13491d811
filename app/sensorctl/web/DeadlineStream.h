// One connection's socket as the HTTP library reads and writes it, with a
// deadline for a whole request besides the wait for each read: a client that
// trickles its request a byte at a time is cut off when the deadline passes.
// Given a TLS session over the socket (non-blocking then), it reads and writes
// through that, under the same waits.
#ifndef DEADLINESTREAM_H
#define DEADLINESTREAM_H

#include <httplib.h>

#include <openssl/ssl.h>

#include <chrono>

class DeadlineStream : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::chrono::milliseconds read;     // the longest wait for the next bytes
        std::chrono::milliseconds request;  // a request's head and body, from its first byte
        std::chrono::milliseconds write;    // the longest wait until the peer takes bytes
    };

    DeadlineStream(int p_nSocket, const Limits& p_stLimits, SSL* p_pTls = nullptr)
        : m_nSocket(p_nSocket), m_stLimits(p_stLimits), m_pTls(p_pTls) {}

    // The TLS handshake, by the request's deadline; false when it failed or ran out.
    bool acceptTls();

    // A request starts: every read for it (a body after "100 Continue" too) must
    // be done by its deadline. Writes are bound by the write wait alone.
    void startRequest() { m_tDeadline = Clock::now() + m_stLimits.request; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* p_pData, size_t p_nSize) override;
    ssize_t write(const char* p_pData, size_t p_nSize) override;
    void get_remote_ip_and_port(std::string& p_strIp, int& p_nPort) const override;
    void get_local_ip_and_port(std::string& p_strIp, int& p_nPort) const override;
    int socket() const override { return m_nSocket; }

  private:
    // The TLS library's want of the socket: waits for it by the deadline given.
    bool waitForTls(int p_nResult, Clock::time_point p_tUntil) const;
    ssize_t receive();

    const int m_nSocket;
    const Limits m_stLimits;
    SSL* const m_pTls;
    Clock::time_point m_tDeadline = Clock::now();
    char m_achBuffer[4096];
    size_t m_nBufferAt = 0;
    size_t m_nBuffered = 0;
};

#endif
