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
// The time setClock gave (each field as its low 16 bits); false while the
// real clock is in use. Takes no lock: it is read for every frame drawn.
bool fixedClock(int& p_nHour, int& p_nMinute, int& p_nSecond);

// TalvexTime::wait sleeps span * scale; 0 (or less) makes waits return at once.
// A wait under way follows a new scale at once.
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

// The file calls that fault injection counts: TXFile's open, write, sync,
// close, rename and remove, each on a path that matches (for rename, its target).
// Closes and syncs of files opened for reading only are not counted.
enum FileCall : unsigned {
    callOpen = 1u << 0,
    callWrite = 1u << 1,
    callSync = 1u << 2,
    callClose = 1u << 3,
    callRename = 1u << 4,
    callRemove = 1u << 5,
    callAny = callOpen | callWrite | callSync | callClose | callRename | callRemove,
};

enum class FileFault {
    Once,        // the chosen call fails with the given errno; later ones work
    FromThenOn,  // the chosen call and every later counted call fail
    PowerCut,    // as FromThenOn with EIO; restorePower() then drops unsynced writes
    Kill,        // the process is killed (SIGKILL) at the chosen call
};

// Arms a fault at the p_nNth counted call from now on (1 is the next one);
// counting starts afresh. A p_nNth of 0 disarms it and counts on.
void injectFileFault(const std::string& p_strPathPart, uint64_t p_nNth, FileFault p_eFault,
                     int p_nErrno = 5 /* EIO */, unsigned p_nCalls = callAny);
// Counted calls since the fault was armed, the failed one included.
uint64_t fileCallCount();
// Whether the armed fault was reached.
bool fileFaultHit();
// Whether it was reached at an open of a file that did not exist, which would
// have failed without it.
bool fileFaultOnMissingFile();
// Ends a power cut: every file written through TXFile since it was armed gets
// back what it held at its last sync (a file created and never synced, and
// not renamed after a sync, is gone), and file calls work again. A rename is
// durable once it returned true, an unlink as soon as it is made.
void restorePower();

}  // namespace host_sim

#endif
