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
// Counts one call of a kind (host_sim::FileCall) on a path; true, with errno
// set, when it is to fail. May end the process instead.
bool fileCallFails(unsigned p_nCall, const char* p_szPath);
// What a power cut must give back: the file's content before a write-mode
// open, at a sync, and moved by a rename; a removal is durable at once.
void noteWriteOpen(const char* p_szPath);
void noteSynced(const char* p_szPath);
void noteRenamed(const char* p_szFrom, const char* p_szTo);
void noteRemoved(const char* p_szPath);
// Counts one wait and gives the scale to sleep it with.
double noteWait();
// The scale as set now, for a wait already under way.
double timeScale();

}  // namespace hooks
}  // namespace host_sim

#endif
