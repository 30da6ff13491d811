// Log lines numbered from the first, the last kKept of them held, so that each
// client asks only for what it has not seen while the log itself is read once.
#ifndef SENSORCTL_NUMBEREDLOG_H
#define SENSORCTL_NUMBEREDLOG_H

#include <stdint.h>

#include <deque>
#include <string>

#include "Api.h"

namespace sensorctl {

class NumberedLog {
  public:
    static constexpr size_t kKept = 1000;

    void add(const std::string& p_strLine);
    // Numbers lines that were lost before they reached this log.
    void skip(uint64_t p_nLost) { m_nLast += p_nLost; }
    // The lines after p_nSeen. A count from an earlier owner (past the last
    // number) starts again from the first.
    LogLines after(uint64_t p_nSeen) const;

  private:
    std::deque<std::pair<uint64_t, std::string>> m_deqLines;
    uint64_t m_nLast = 0;
};

}  // namespace sensorctl

#endif
