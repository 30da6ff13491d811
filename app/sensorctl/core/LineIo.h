// JSON lines over a stream socket: one request or answer a line, bounded.
#ifndef SENSORCTL_LINEIO_H
#define SENSORCTL_LINEIO_H

#include <stddef.h>

#include <nlohmann/json.hpp>
#include <string>

namespace sensorctl {

class LineIo {
  public:
    explicit LineIo(int p_nFd, size_t p_nMaxLine) : m_nFd(p_nFd), m_nMaxLine(p_nMaxLine) {}
    // The next line as JSON; false at the end of the stream, on a line longer
    // than the bound, or on one that is not JSON nested at most 16 levels
    // (p_strWhy says which; empty at a clean end). With p_nWaitMs at 0 or
    // more, also when no byte came for that long (timedOut() then).
    bool read(nlohmann::json& p_json, std::string& p_strWhy, int p_nWaitMs = -1);
    bool timedOut() const { return m_bTimedOut; }
    bool write(const nlohmann::json& p_json);

  private:
    int m_nFd;
    size_t m_nMaxLine;
    std::string m_strBuffer;
    bool m_bTimedOut = false;
};

}  // namespace sensorctl

#endif
