// Test controls of the host framework stand-in. All of them may be called from
// any thread while the facilities are in use.
#ifndef HOST_SIM_H
#define HOST_SIM_H

#include <stdint.h>

#include <string>

namespace host_sim {

// Back to defaults: real clock, real waits, no file faults, counters at 0.
void reset();

// TXDeviceTime gives this time of day from now on, unchanged until the next
// call, on the fixed date Monday 2024-01-01. The values are taken as given.
void setClock(int p_nHour, int p_nMinute, int p_nSecond = 0);
void useRealClock();

// TalvexTime::wait sleeps span * scale; 0 (or less) makes waits return at once.
void setTimeScale(double p_dScale);
// Number of TalvexTime::wait calls since reset (every scale, 0 included).
uint64_t waitCount();

// In the three faults below a path "matches" when it contains `p_strPathPart`;
// an empty part matches nothing, which turns the fault off.

// TXFile::open of a matching path fails.
void failOpen(const std::string& p_strPathPart);
// After `p_nBytes` more bytes written through TXFile to matching paths (one
// budget for all of them), writes move nothing more, as after a power cut: the
// write that crosses the budget moves only its remaining bytes, later ones 0.
// A negative count turns the fault off.
void cutWritesAfter(const std::string& p_strPathPart, int64_t p_nBytes);
// TXFile::rename onto a matching target fails and leaves both files as they were.
void failRename(const std::string& p_strPathPart);

// Files opened through TXFile::open and by TXLogger since reset, successful or not.
uint64_t openCount();

}  // namespace host_sim

#endif
