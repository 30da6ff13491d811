// A bare RTSP client over loopback for the server's tests and benchmarks: it sends what it
// is asked, answers a Digest challenge once, and counts the interleaved packets and the
// whole pictures it reads.
#ifndef TESTS_MEDIA_RTSPCLIENT_H
#define TESTS_MEDIA_RTSPCLIENT_H

#include <chrono>
#include <map>
#include <ostream>
#include <string>

struct RtspReply {
    int status = 0;                              // 0: no answer
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string session() const;  // the Session header without its timeout
};
std::ostream& operator<<(std::ostream& p_out, const RtspReply& p_stReply);

class RtspClient {
  public:
    RtspClient(int p_nPort, std::string p_strUser, std::string p_strPassword,
               int p_nReceiveBuffer = 0);
    ~RtspClient();
    RtspClient(const RtspClient&) = delete;
    RtspClient& operator=(const RtspClient&) = delete;

    std::string url(const std::string& p_strPath) const;
    // A 401 is answered once with Digest made for p_strDigestUri (empty: the request's uri).
    RtspReply request(const std::string& p_strMethod, const std::string& p_strUri,
                      std::map<std::string, std::string> p_mapHeaders = {},
                      const std::string& p_strDigestUri = "");
    // DESCRIBE, SETUP with p_strTransport and PLAY of p_strPath: the SETUP's reply.
    RtspReply play(const std::string& p_strPath, const std::string& p_strTransport);
    // Whether p_nPackets RTP packets arrive on the connection within p_msFor: a deadline, not
    // a window to count in, so a loaded machine's slow encoder does not fail the test.
    bool receives(int p_nPackets, std::chrono::milliseconds p_msFor);
    // Whether the server closes the connection within p_msFor (reading what it sent).
    bool closedWithin(std::chrono::milliseconds p_msFor);
    // Sends a keep-alive (GET_PARAMETER) for p_strSession without reading anything, as a
    // player that stopped reading but not sending does; false once the connection is gone.
    bool keepsAlive(const std::string& p_strPath, const std::string& p_strSession);

    bool closed() const { return m_bClosed; }
    // Pictures read whole so far (RTP packets with the marker bit).
    int pictures() const { return m_nPictures; }
    // When the first key picture (IDR) was read whole; the clock's epoch before.
    std::chrono::steady_clock::time_point firstKeyPicture() const { return m_tFirstKey; }

  private:
    bool fill(std::chrono::steady_clock::time_point p_tDeadline);
    // Drops interleaved packets at the head of the buffer; their count.
    int skipPackets();
    void notePicture(const std::string& p_strRtp);
    RtspReply read(std::chrono::steady_clock::time_point p_tDeadline);
    std::string requestText(const std::string& p_strMethod, const std::string& p_strUri,
                            const std::map<std::string, std::string>& p_mapHeaders,
                            const std::string& p_strDigestUri);
    RtspReply send(const std::string& p_strMethod, const std::string& p_strUri,
                   const std::map<std::string, std::string>& p_mapHeaders,
                   const std::string& p_strDigestUri);

    int m_nFd = -1;
    int m_nPort;
    std::string m_strUser;
    std::string m_strPassword;
    int m_nCseq = 0;
    std::string m_strRealm;
    std::string m_strNonce;
    std::string m_strBuffer;
    bool m_bClosed = false;
    int m_nPictures = 0;
    bool m_bKeyInPicture = false;
    std::chrono::steady_clock::time_point m_tFirstKey;
};

#endif
