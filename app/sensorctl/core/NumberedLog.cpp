/*
 * Numbers lines as they arrive and gives each reader those past its last seen number, with a count
 * of the missing ones.
 */
#include "NumberedLog.h"

namespace sensorctl {

void NumberedLog::add(const std::string& p_strLine) {
    m_deqLines.emplace_back(++m_nLast, p_strLine);
    if (m_deqLines.size() > kKept) m_deqLines.pop_front();
}

LogLines NumberedLog::after(uint64_t p_nSeen) const {
    if (p_nSeen > m_nLast) p_nSeen = 0;
    LogLines stOut;
    stOut.next = m_nLast;
    uint64_t nExpected = p_nSeen + 1;
    for (const auto& line : m_deqLines) {
        if (line.first <= p_nSeen) continue;
        // Holding 5, 6 and 9 after 3 seen, this adds 1, 0 and 2.
        stOut.missed += line.first - nExpected;
        nExpected = line.first + 1;
        stOut.entries.push_back(line.second);
    }
    stOut.missed += m_nLast + 1 - nExpected;
    return stOut;
}

}  // namespace sensorctl
