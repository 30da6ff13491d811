/*
 * Frames JSON values as newline-ended lines on a socket. read() gathers bytes in a buffer until it
 * holds a newline, cuts that line off and parses it; bytes after the newline stay for the next
 * call. write() sends one value as one line and leaves that buffer alone.
 */
#include "LineIo.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sensorctl {

namespace {

constexpr int kMaxDepth = 16;

}  // namespace

bool LineIo::read(nlohmann::json& p_json, std::string& p_strWhy, int p_nWaitMs) {
    p_strWhy.clear();
    m_bTimedOut = false;
    size_t nEnd;
    while ((nEnd = m_strBuffer.find('\n')) == std::string::npos) {
        if (m_strBuffer.size() > m_nMaxLine) {
            p_strWhy = "a line longer than " + std::to_string(m_nMaxLine) + " bytes";
            return false;
        }
        // The limit applies to each wait for bytes, not to the whole line: any arriving byte
        // starts it afresh.
        if (p_nWaitMs >= 0) {
            pollfd stPoll = {m_nFd, POLLIN, 0};
            const int nReady = poll(&stPoll, 1, p_nWaitMs);
            if (nReady < 0 && errno == EINTR) continue;
            if (nReady == 0) {
                m_bTimedOut = true;
                p_strWhy = "no sign of life within " + std::to_string(p_nWaitMs / 1000) + " s";
                return false;
            }
        }
        char szChunk[16384];
        const ssize_t nRead = ::read(m_nFd, szChunk, sizeof szChunk);
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead <= 0) {
            if (!m_strBuffer.empty()) p_strWhy = "the stream ended inside a line";
            return false;
        }
        m_strBuffer.append(szChunk, (size_t)nRead);
    }
    // One chunk can bring an overlong line together with its newline, which the check in the loop
    // never sees.
    if (nEnd > m_nMaxLine) {
        p_strWhy = "a line longer than " + std::to_string(m_nMaxLine) + " bytes";
        return false;
    }
    const std::string strLine = m_strBuffer.substr(0, nEnd);
    // Erased before parsing, so a line that is not JSON is used up and the next call starts after
    // it.
    m_strBuffer.erase(0, nEnd + 1);
    bool bTooDeep = false;
    nlohmann::json::parser_callback_t fnDepth =
        [&bTooDeep](int p_nDepth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (p_nDepth > kMaxDepth) bTooDeep = true;
            return !bTooDeep;
        };
    p_json = nlohmann::json::parse(strLine, fnDepth, false);
    if (bTooDeep || p_json.is_discarded()) {
        p_strWhy = bTooDeep ? "a line nested too deep" : "a line that is not JSON";
        return false;
    }
    return true;
}

bool LineIo::write(const nlohmann::json& p_json) {
    // An indent of -1 keeps the value on one line, and invalid UTF-8 is replaced rather than
    // thrown on.
    const std::string strLine =
        p_json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    size_t nDone = 0;
    while (nDone < strLine.size()) {
        // send() may take only part, say 3000 of 5000 bytes; the next turn goes on from nDone.
        const ssize_t nSent =
            send(m_nFd, strLine.data() + nDone, strLine.size() - nDone, MSG_NOSIGNAL);
        if (nSent < 0 && errno == EINTR) continue;
        if (nSent <= 0) return false;
        nDone += (size_t)nSent;
    }
    return true;
}

}  // namespace sensorctl
