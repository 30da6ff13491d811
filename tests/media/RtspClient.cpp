#include "RtspClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <regex>

namespace {

using Clock = std::chrono::steady_clock;

std::string md5Hex(const std::string& p_strText) {
    unsigned char szDigest[EVP_MAX_MD_SIZE];
    unsigned nLength = 0;
    EVP_Digest(p_strText.data(), p_strText.size(), szDigest, &nLength, EVP_md5(), nullptr);
    std::string strHex;
    char szByte[3];
    for (unsigned n = 0; n < nLength; ++n) {
        // Two digits for each byte keep leading zeros, so 0x0a gives "0a" and MD5's 16 bytes give
        // 32 characters.
        snprintf(szByte, sizeof(szByte), "%02x", szDigest[n]);
        strHex += szByte;
    }
    return strHex;
}

}  // namespace

std::string RtspReply::session() const {
    auto it = headers.find("session");
    // "12ab;timeout=60" gives "12ab"; without a semicolon find() returns npos and the whole value
    // is taken.
    return it == headers.end() ? "" : it->second.substr(0, it->second.find(';'));
}

std::ostream& operator<<(std::ostream& p_out, const RtspReply& p_stReply) {
    p_out << "status " << p_stReply.status;
    for (const auto& stHeader : p_stReply.headers)
        p_out << "\n" << stHeader.first << ": " << stHeader.second;
    return p_out << "\n" << p_stReply.body;
}

RtspClient::RtspClient(int p_nPort, std::string p_strUser, std::string p_strPassword,
                       int p_nReceiveBuffer)
    : m_nPort(p_nPort), m_strUser(std::move(p_strUser)), m_strPassword(std::move(p_strPassword)) {
    m_nFd = socket(AF_INET, SOCK_STREAM, 0);
    // Set before connecting, so that the window offered is this small from the start.
    if (p_nReceiveBuffer > 0)
        setsockopt(m_nFd, SOL_SOCKET, SO_RCVBUF, &p_nReceiveBuffer, sizeof(p_nReceiveBuffer));
    sockaddr_in stAddress = {};
    stAddress.sin_family = AF_INET;
    stAddress.sin_port = htons(uint16_t(p_nPort));
    stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection does not throw: it leaves the client closed, and its requests then
    // return status 0.
    if (connect(m_nFd, reinterpret_cast<sockaddr*>(&stAddress), sizeof(stAddress)) != 0)
        m_bClosed = true;
}

RtspClient::~RtspClient() {
    if (m_nFd >= 0) close(m_nFd);
}

std::string RtspClient::url(const std::string& p_strPath) const {
    return "rtsp://127.0.0.1:" + std::to_string(m_nPort) + "/" + p_strPath;
}

// False means either that the deadline passed or that the connection ended; only the second sets
// m_bClosed, and closedWithin() relies on that difference.
bool RtspClient::fill(Clock::time_point p_tDeadline) {
    if (m_bClosed) return false;
    const auto msLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(p_tDeadline - Clock::now());
    pollfd stPoll = {m_nFd, POLLIN, 0};
    // Polling first keeps recv() from blocking past the deadline. The time left is cut to whole
    // milliseconds, so less than one counts as none.
    if (msLeft.count() <= 0 || poll(&stPoll, 1, int(msLeft.count())) <= 0) return false;
    char szData[16384];
    const ssize_t nRead = recv(m_nFd, szData, sizeof(szData), 0);
    if (nRead <= 0) {
        m_bClosed = true;
        return false;
    }
    m_strBuffer.append(szData, size_t(nRead));
    return true;
}

void RtspClient::notePicture(const std::string& p_strRtp) {
    // RFC 3550's fixed header and its CSRCs, then RFC 6184's payload: a NAL unit, or a
    // fragment (FU-A, 28) or aggregate (STAP-A, 24) whose NAL types tell an IDR (5).
    if (p_strRtp.size() < 12) return;
    // The low four bits count the CSRCs, of four bytes each: with none the payload starts at byte
    // 12, with two at byte 20.
    const size_t nPayload = 12 + 4 * (uint8_t(p_strRtp[0]) & 0x0f);
    if (p_strRtp.size() < nPayload + 2) return;
    const int nType = uint8_t(p_strRtp[nPayload]) & 0x1f;
    // A fragment names the type of the NAL unit it carries in its second payload byte, which is
    // why two bytes had to be there. The -1 leaves an aggregate to the loop below.
    const int nInner = nType == 28   ? uint8_t(p_strRtp[nPayload + 1]) & 0x1f
                       : nType == 24 ? -1
                                     : nType;
    if (nInner == 5) m_bKeyInPicture = true;
    // Each unit in an aggregate follows a two-byte size, so n stands on the size and n + 2 on the
    // unit's type byte. A size of 10 moves n on by 12.
    for (size_t n = nPayload + 1; nType == 24 && n + 2 < p_strRtp.size();
         n += 2 + ((uint8_t(p_strRtp[n]) << 8) | uint8_t(p_strRtp[n + 1])))
        if ((uint8_t(p_strRtp[n + 2]) & 0x1f) == 5) m_bKeyInPicture = true;
    if (!(uint8_t(p_strRtp[1]) & 0x80)) return;  // the marker ends a picture
    ++m_nPictures;
    // The time is taken at the picture's last packet, not at the one that showed the IDR, and just
    // once: an epoch value means none was seen yet.
    if (m_bKeyInPicture && m_tFirstKey == Clock::time_point()) m_tFirstKey = Clock::now();
    m_bKeyInPicture = false;
}

int RtspClient::skipPackets() {
    int nPackets = 0;
    while (m_strBuffer.size() >= 4 && m_strBuffer[0] == '$') {
        // The length is big-endian after the '$' and the channel: 0x05 0x78 is 1400 bytes.
        const size_t nLength = (uint8_t(m_strBuffer[2]) << 8) | uint8_t(m_strBuffer[3]);
        // A packet still incomplete stays in the buffer until a later fill() brings its rest.
        if (m_strBuffer.size() < 4 + nLength) break;
        if (m_strBuffer[1] == 0) {  // channel 0 carries RTP, 1 its RTCP
            ++nPackets;
            notePicture(m_strBuffer.substr(4, nLength));
        }
        m_strBuffer.erase(0, 4 + nLength);
    }
    return nPackets;
}

// Returns a reply with status 0 when the deadline passes or the connection ends before the head
// and the body are whole.
RtspReply RtspClient::read(Clock::time_point p_tDeadline) {
    RtspReply stReply;
    size_t nEnd;
    for (;;) {
        skipPackets();
        nEnd = m_strBuffer.find("\r\n\r\n");
        // A '$' in front is a packet only partly here; its payload could hold a blank line by
        // chance, so the end found does not count until the packet is gone.
        if (!m_strBuffer.empty() && m_strBuffer[0] != '$' && nEnd != std::string::npos) break;
        if (!fill(p_tDeadline)) return stReply;
    }
    std::smatch match;
    // The last header's line end is kept, as objHeader matches only lines that end in one.
    const std::string strHead = m_strBuffer.substr(0, nEnd + 2);
    if (std::regex_search(strHead, match, std::regex("^RTSP/1\\.0 ([0-9]{3})")))
        stReply.status = std::stoi(match[1]);
    const std::regex objHeader("([A-Za-z-]+): *([^\r]*)\r\n");
    for (auto it = std::sregex_iterator(strHead.begin(), strHead.end(), objHeader);
         it != std::sregex_iterator(); ++it) {
        std::string strName = (*it)[1];
        for (char& c : strName) c = char(tolower(c));
        stReply.headers[strName] = (*it)[2];
    }
    const size_t nBody = stReply.headers.count("content-length")
                             ? size_t(std::stoul(stReply.headers["content-length"]))
                             : 0;
    // The body can arrive after the head, so its bytes are waited for under the same deadline.
    while (m_strBuffer.size() < nEnd + 4 + nBody)
        if (!fill(p_tDeadline)) return RtspReply();
    stReply.body = m_strBuffer.substr(nEnd + 4, nBody);
    // Bytes after the body stay for the next call; after a PLAY they may already be media packets.
    m_strBuffer.erase(0, nEnd + 4 + nBody);
    return stReply;
}

std::string RtspClient::requestText(const std::string& p_strMethod, const std::string& p_strUri,
                                    const std::map<std::string, std::string>& p_mapHeaders,
                                    const std::string& p_strDigestUri) {
    std::string strRequest =
        p_strMethod + " " + p_strUri + " RTSP/1.0\r\nCSeq: " + std::to_string(++m_nCseq) + "\r\n";
    for (const auto& stHeader : p_mapHeaders)
        strRequest += stHeader.first + ": " + stHeader.second + "\r\n";
    // There is no nonce until a challenge has been taken, so a client's first request goes out
    // unsigned.
    if (!m_strNonce.empty()) {
        const std::string& strUri = p_strDigestUri.empty() ? p_strUri : p_strDigestUri;
        // The Digest form without qop: MD5 of the user, realm and password hash, the nonce, and
        // the method and uri hash. The method is part of it, so each request needs its own answer.
        const std::string strAnswer =
            md5Hex(md5Hex(m_strUser + ":" + m_strRealm + ":" + m_strPassword) + ":" + m_strNonce +
                   ":" + md5Hex(p_strMethod + ":" + strUri));
        strRequest += "Authorization: Digest username=\"" + m_strUser + "\", realm=\"" +
                      m_strRealm + "\", nonce=\"" + m_strNonce + "\", uri=\"" + strUri +
                      "\", response=\"" + strAnswer + "\"\r\n";
    }
    return strRequest + "\r\n";
}

RtspReply RtspClient::send(const std::string& p_strMethod, const std::string& p_strUri,
                           const std::map<std::string, std::string>& p_mapHeaders,
                           const std::string& p_strDigestUri) {
    const std::string strRequest = requestText(p_strMethod, p_strUri, p_mapHeaders, p_strDigestUri);
    // MSG_NOSIGNAL makes writing to a closed connection an error instead of a SIGPIPE that would
    // end the test program.
    if (m_bClosed || ::send(m_nFd, strRequest.data(), strRequest.size(), MSG_NOSIGNAL) !=
                         ssize_t(strRequest.size()))
        return RtspReply();
    return read(Clock::now() + std::chrono::seconds(10));
}

RtspReply RtspClient::request(const std::string& p_strMethod, const std::string& p_strUri,
                              std::map<std::string, std::string> p_mapHeaders,
                              const std::string& p_strDigestUri) {
    RtspReply stReply = send(p_strMethod, p_strUri, p_mapHeaders, p_strDigestUri);
    std::smatch match;
    const std::string strChallenge = stReply.headers["www-authenticate"];
    // With a nonce already held, the 401 refuses a signed request and goes back to the caller, so
    // there is no endless retry. A missing header reads as empty and does not match.
    if (stReply.status != 401 || !m_strNonce.empty() ||
        !std::regex_search(strChallenge, match,
                           std::regex("Digest .*realm=\"([^\"]*)\".*nonce=\"([^\"]*)\"")))
        return stReply;
    m_strRealm = match[1];
    m_strNonce = match[2];
    return send(p_strMethod, p_strUri, p_mapHeaders, p_strDigestUri);
}

RtspReply RtspClient::play(const std::string& p_strPath, const std::string& p_strTransport) {
    const RtspReply stDescribe =
        request("DESCRIBE", url(p_strPath), {{"Accept", "application/sdp"}});
    if (stDescribe.status != 200) return stDescribe;
    const RtspReply stSetup =
        request("SETUP", url(p_strPath) + "/stream=0", {{"Transport", p_strTransport}});
    if (stSetup.status != 200) return stSetup;
    const RtspReply stPlay =
        request("PLAY", url(p_strPath), {{"Session", stSetup.session()}, {"Range", "npt=0-"}});
    // The SETUP's reply is returned on success because it carries the session id that a later
    // TEARDOWN or keep-alive needs. A step that fails returns its own reply and ends the sequence.
    return stPlay.status == 200 ? stSetup : stPlay;
}

bool RtspClient::receives(int p_nPackets, std::chrono::milliseconds p_msFor) {
    const Clock::time_point tDeadline = Clock::now() + p_msFor;
    // Packets that came in along with an earlier reply are already in the buffer and count first,
    // before anything is waited for.
    int nPackets = skipPackets();
    while (nPackets < p_nPackets && fill(tDeadline)) nPackets += skipPackets();
    return nPackets >= p_nPackets;
}

bool RtspClient::keepsAlive(const std::string& p_strPath, const std::string& p_strSession) {
    // No events are asked for, yet poll() still reports errors and hang-ups; the zero timeout
    // keeps it from waiting.
    pollfd stPoll = {m_nFd, 0, 0};
    if (poll(&stPoll, 1, 0) > 0 && (stPoll.revents & (POLLERR | POLLHUP))) m_bClosed = true;
    if (m_bClosed) return false;
    const std::string strRequest =
        requestText("GET_PARAMETER", url(p_strPath), {{"Session", p_strSession}}, "");
    // EAGAIN only means that the send buffer is full, which does not show that the connection is
    // gone.
    if (::send(m_nFd, strRequest.data(), strRequest.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        errno != EAGAIN)
        m_bClosed = true;
    return !m_bClosed;
}

// What arrives is thrown away unparsed, so neither packets nor pictures are counted here.
bool RtspClient::closedWithin(std::chrono::milliseconds p_msFor) {
    const Clock::time_point tDeadline = Clock::now() + p_msFor;
    while (fill(tDeadline)) m_strBuffer.clear();
    return m_bClosed;
}
