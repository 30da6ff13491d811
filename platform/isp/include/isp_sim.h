// Test controls of the simulated ISP. Not part of the real library's interface.
#ifndef ISP_SIM_H
#define ISP_SIM_H

#include <stdint.h>

#include <string>
#include <vector>

#include "ia_ctrl.h"

namespace isp_sim {

// One dynamic parameter: its command, default and the valid choice indexes.
struct DynamicParam {
    uint32_t cmd;
    int32_t defaultValue;
    std::vector<int32_t> validIndexes;
};

// One recorded ia_ioctrl call. `words` holds the 32-bit value for plain
// commands and every word of a record for the day/night records (4 and 2
// words); it is empty for queries with records (ranges, lists, version).
struct Call {
    uint32_t cmd;
    int opt;
    std::vector<uint32_t> words;
};

// Back to defaults: values, records, dynamic list, failures, log, lens.
void reset();

void setDynamicParams(const std::vector<DynamicParam>& params);
// Report a raw command count, even one above the list's room (for limit tests).
// Without it the count is the number of configured parameters, which may
// exceed the 16 that the list holds. Kept until reset().
void setDynamicCmdCount(int32_t count);
// Report a raw valid-index count for a command, even one above 64. Without it
// the count is the number of configured indexes. Kept until reset().
void setValidIndexCount(uint32_t cmd, int32_t count);

// Make a command fail with `code` for option `opt` (-1: every option); a rule
// for the exact option wins over the one for every option. A failing call has
// no effect and logs only what it was handed (SET and correction values).
void failCommand(uint32_t cmd, int opt, int code);
// The same failure, which still leaves `word` in the first word of the
// caller's buffer, as a library may write a status before it gives up.
void failCommandLeaving(uint32_t cmd, int opt, int code, uint32_t word);
void clearFailures();

// A command's current value, set as given (lens positions are not clamped
// here). For 149..152 and 145/146 it is that command's field of its record.
void setValue(uint32_t cmd, uint32_t value);
uint32_t value(uint32_t cmd);
// Whole records of the day/night commands as last set: 149..152 share one
// dn_time_st, 145 and 146 one dn_thr_st. Empty for any other command.
std::vector<uint32_t> record(uint32_t cmd);
void setExecStatus(uint32_t cmd, int32_t status);
void setVersionText(const std::string& text);
// The value that a GET of 153 answers.
void setDnMode(int32_t mode);

// The lens after reset(). Zoom positions run from x1 to x16; focus near lowers
// the focus position, focus far raises it. Every step command moves one step.
constexpr uint32_t kZoomMin = 16384;
constexpr uint32_t kZoomMax = 31424;
constexpr uint32_t kZoomStep = 256;
constexpr uint32_t kFocusMin = 0;
constexpr uint32_t kFocusMax = 10000;
constexpr uint32_t kFocusDefault = 5000;
constexpr uint32_t kFocusStep = 100;

struct Lens {
    uint32_t zoomMin = kZoomMin;
    uint32_t zoomMax = kZoomMax;
    uint32_t zoomStep = kZoomStep;
    uint32_t focusMin = kFocusMin;
    uint32_t focusMax = kFocusMax;
    uint32_t focusDefault = kFocusDefault;
    uint32_t focusStep = kFocusStep;
};
// Fits another lens, as at power-on: zoom at its minimum, focus at its default.
void setLens(const Lens& lens);
Lens lens();

// The camera version text after reset().
constexpr const char* kDefaultVersionText = "IPC-SIM V1.0.0";

// The log keeps the last `limit` calls, so that a long run stays bounded;
// older calls are dropped. kDefaultCallLogLimit after reset(); at least 1.
constexpr size_t kDefaultCallLogLimit = 10000;
void setCallLogLimit(size_t limit);

// The calls kept since reset() or clearCalls(), in order. A GET, correction
// or status query logs the words it hands back (a GET of a day/night command
// answers, and logs, its whole record); a call with a null data pointer logs
// no words.
std::vector<Call> calls();
void clearCalls();
// calls() and clearCalls() in one step, so that no call falls between them.
// `dropped`, when given, receives how many calls the bound dropped since the
// log was last emptied.
std::vector<Call> takeCalls(uint64_t* dropped = nullptr);

}  // namespace isp_sim

#endif
