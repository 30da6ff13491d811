#ifndef TALVEXTIME_H
#define TALVEXTIME_H

#include <stdint.h>

// A span of time.
class TalvexTime {
  public:
    TalvexTime(long p_nSec, long p_nUsec) : m_nSec(p_nSec), m_nUsec(p_nUsec) {}
    long sec() const { return m_nSec; }
    long usec() const { return m_nUsec; }
    // Sleeps the calling thread for the span (scaled by the test controls),
    // ending at once when the GThread whose body calls it is stopped;
    // a span that is not positive returns at once.
    static void wait(const TalvexTime& p_objSpan);

  private:
    long m_nSec;
    long m_nUsec;
};

// Local date and time; the fifth field is the hour, the sixth the minute.
// month runs 1 to 12, weekday 0 (Sunday) to 6.
struct DeviceTime {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t weekday;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
};

class TXDeviceTime {
  public:
    static DeviceTime getCurrentTime();
};

#endif
