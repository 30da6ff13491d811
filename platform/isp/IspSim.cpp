// Test controls: each one edits the simulated state under the library's lock.
#include "isp_sim.h"

#include "IspState.h"

namespace isp_sim {

namespace {

using Guard = std::lock_guard<std::mutex>;

}  // namespace

// Also drops injected failures, dynamic parameters and logged calls, and sets the log limit back
// to its default.
void reset() {
    Guard guard(isp_core::stateLock());
    isp_core::resetState(isp_core::state());
}

// Replaces the whole list. Counts set through setDynamicCmdCount or setValidIndexCount stay in
// force and are reported for the new list too.
void setDynamicParams(const std::vector<DynamicParam>& params) {
    Guard guard(isp_core::stateLock());
    isp_core::state().dynamicParams = params;
}

void setDynamicCmdCount(int32_t count) {
    Guard guard(isp_core::stateLock());
    isp_core::state().cmdCount = count;
}

void setValidIndexCount(uint32_t cmd, int32_t count) {
    Guard guard(isp_core::stateLock());
    isp_core::state().validIndexCounts[cmd] = count;
}

// An opt of -1 covers every option that has no entry of its own. A second call for the same pair
// replaces the first, and the caller's buffer is left alone.
void failCommand(uint32_t cmd, int opt, int code) {
    Guard guard(isp_core::stateLock());
    isp_core::state().failures[{cmd, opt}] = {code, std::nullopt};
}

void failCommandLeaving(uint32_t cmd, int opt, int code, uint32_t word) {
    Guard guard(isp_core::stateLock());
    isp_core::state().failures[{cmd, opt}] = {code, word};
}

void clearFailures() {
    Guard guard(isp_core::stateLock());
    isp_core::state().failures.clear();
}

// Stores directly, without the clamping and stepping that a SET through ia_ioctrl gets. For a
// day/night command only its own field changes: 150 writes the second time word.
void setValue(uint32_t cmd, uint32_t value) {
    Guard guard(isp_core::stateLock());
    isp_core::storeValue(isp_core::state(), cmd, value);
}

uint32_t value(uint32_t cmd) {
    Guard guard(isp_core::stateLock());
    return isp_core::valueOf(isp_core::state(), cmd);
}

// Gives a copy of the whole day/night record, whichever of its commands is asked for; empty for
// other commands.
std::vector<uint32_t> record(uint32_t cmd) {
    Guard guard(isp_core::stateLock());
    isp_core::RecordSlot slot = isp_core::recordSlot(isp_core::state(), cmd);
    if (!slot.words) return {};
    return std::vector<uint32_t>(slot.words, slot.words + slot.count);
}

void setExecStatus(uint32_t cmd, int32_t status) {
    Guard guard(isp_core::stateLock());
    isp_core::state().execStatus[cmd] = status;
}

void setVersionText(const std::string& text) {
    Guard guard(isp_core::stateLock());
    isp_core::state().versionText = text;
}

void setDnMode(int32_t mode) {
    Guard guard(isp_core::stateLock());
    isp_core::storeValue(isp_core::state(), IA_CMD_DN_MODE_STATUS, (uint32_t)mode);
}

// Also moves the positions, zoom to zoomMin and focus to focusDefault.
void setLens(const Lens& lens) {
    Guard guard(isp_core::stateLock());
    isp_core::placeLens(isp_core::state(), lens);
}

Lens lens() {
    Guard guard(isp_core::stateLock());
    return isp_core::state().lens;
}

void setCallLogLimit(size_t limit) {
    Guard guard(isp_core::stateLock());
    isp_core::State& stState = isp_core::state();
    // At least 1, because logCall removes entries while the size is at or above the limit; with 0
    // it would pop from an empty queue.
    stState.callLimit = limit ? limit : 1;
    // Lowering the limit drops the oldest calls at once and counts them: five held calls with a
    // new limit of 3 lose two.
    while (stState.calls.size() > stState.callLimit) {
        stState.calls.pop_front();
        ++stState.droppedCalls;
    }
}

std::vector<Call> calls() {
    Guard guard(isp_core::stateLock());
    const std::deque<Call>& deqCalls = isp_core::state().calls;
    return std::vector<Call>(deqCalls.begin(), deqCalls.end());
}

void clearCalls() {
    Guard guard(isp_core::stateLock());
    isp_core::state().calls.clear();
    isp_core::state().droppedCalls = 0;
}

// Reads and empties the log under one lock, so no call slips in between and gets lost, as could
// happen with calls() followed by clearCalls().
std::vector<Call> takeCalls(uint64_t* dropped) {
    Guard guard(isp_core::stateLock());
    isp_core::State& stState = isp_core::state();
    std::vector<Call> vecCalls(std::make_move_iterator(stState.calls.begin()),
                               std::make_move_iterator(stState.calls.end()));
    if (dropped) *dropped = stState.droppedCalls;
    // The moved-from entries are still in the queue and have to be removed.
    stState.calls.clear();
    stState.droppedCalls = 0;
    return vecCalls;
}

}  // namespace isp_sim
