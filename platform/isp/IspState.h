// State of the simulated ISP, shared by the entry point and the test controls.
#ifndef ISP_STATE_H
#define ISP_STATE_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "isp_sim.h"

namespace isp_core {

// An injected failure: its code, and the word it leaves in the buffer, if any.
struct Failure {
    int code;
    std::optional<uint32_t> left;
};

struct State {
    std::map<uint32_t, uint32_t> values;  // plain commands; a missing one reads 0
    uint32_t dnTime[4];                   // d2n_hour, d2n_min, n2d_hour, n2d_min
    uint32_t dnThr[2];                    // d2n_thr, n2d_thr
    std::vector<isp_sim::DynamicParam> dynamicParams;
    std::optional<int32_t> cmdCount;                   // reported instead of the list's size
    std::map<uint32_t, int32_t> validIndexCounts;      // reported instead of a list's size
    std::map<std::pair<uint32_t, int>, Failure> failures;  // (command, option or -1)
    std::map<uint32_t, int32_t> execStatus;
    std::string versionText;
    isp_sim::Lens lens;
    std::deque<isp_sim::Call> calls;  // the last callLimit calls
    size_t callLimit = isp_sim::kDefaultCallLogLimit;
    uint64_t droppedCalls = 0;  // since the log was last emptied
};

// Every access to the state holds this lock: calls arrive from several threads.
std::mutex& stateLock();
State& state();

// Puts every value back to its default and empties the log.
void resetState(State& p_stState);
// Fits a lens and puts zoom and focus at its power-on positions.
void placeLens(State& p_stState, const isp_sim::Lens& p_stLens);

// The day/night record that a command belongs to; `words` is null for other
// commands. `field` is the word that the command itself stands for.
struct RecordSlot {
    uint32_t* words;
    size_t count;
    size_t field;
};
RecordSlot recordSlot(State& p_stState, uint32_t p_nCmd);

// Appends to the call log, dropping the oldest call when it is full.
void logCall(State& p_stState, isp_sim::Call&& p_stCall);

// The command's current value; for a record command, its own field.
uint32_t valueOf(State& p_stState, uint32_t p_nCmd);
void storeValue(State& p_stState, uint32_t p_nCmd, uint32_t p_nValue);

}  // namespace isp_core

#endif
