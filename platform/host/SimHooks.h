// What the host facilities ask of the test controls (host_sim.h) at each step.
#ifndef SIMHOOKS_H
#define SIMHOOKS_H

#include <stdint.h>

namespace host_sim {
namespace hooks {

// Counts one file open; true when an open of this path is to fail.
bool openFails(const char* p_szPath);
// Counts one file open that cannot fail by injection (the logger's).
void noteOpen();
// How many of p_nLen bytes written to this path may still reach the file.
uint32_t writeAllowance(const char* p_szPath, uint32_t p_nLen);
bool renameFails(const char* p_szTarget);
// Counts one wait and gives the scale to sleep it with.
double noteWait();
// False while the real clock is in use.
bool fixedClock(int& p_nHour, int& p_nMinute, int& p_nSecond);

}  // namespace hooks
}  // namespace host_sim

#endif
