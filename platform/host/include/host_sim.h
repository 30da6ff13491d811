// Test controls of the host framework stand-in.
#ifndef HOST_SIM_H
#define HOST_SIM_H

#include <stdint.h>

#include <string>

namespace host_sim {

// Back to defaults: real clock, real waits, no file faults.
void reset();

// TXDeviceTime gives this time of day from now on (date fields stay fixed).
void setClock(int p_nHour, int p_nMinute, int p_nSecond = 0);
void useRealClock();

// TalvexTime::wait sleeps span * scale; 0 makes waits return at once.
void setTimeScale(double p_dScale);
// Number of TalvexTime::wait calls since reset (every scale, 0 included).
uint64_t waitCount();

// TXFile::open of a path containing `p_strPathPart` fails (empty: no fault).
void failOpen(const std::string& p_strPathPart);
// After `p_nBytes` more bytes written through TXFile to a path containing
// `p_strPathPart`, writes move nothing more (a power cut); -1 disables it.
void cutWritesAfter(const std::string& p_strPathPart, int64_t p_nBytes);
// ::rename of a file whose target contains `p_strPathPart` fails, through
// TXFile::rename.
void failRename(const std::string& p_strPathPart);

// Files opened through TXFile::open and by TXLogger since reset, successful or not.
uint64_t openCount();

}  // namespace host_sim

#endif
