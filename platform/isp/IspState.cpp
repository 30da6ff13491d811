#include "IspState.h"

#include <algorithm>
#include <iterator>

namespace isp_core {

namespace {

struct Holder {
    std::mutex lock;
    State state;
};

// Never destroyed: a host thread may still call in while the process exits.
Holder& holder() {
    static Holder* s_pHolder = [] {
        Holder* pHolder = new Holder;
        resetState(pHolder->state);
        return pHolder;
    }();
    return *s_pHolder;
}

// Defaults after reset, as a camera reports them after power-on:
//   brightness (34), sharpness (2321), saturation (2337), contrast (2353): 50
//   R gain (770), B gain (771): 128; gamma (2528): 1
//   zoom position (1568): 16384 (x1); focus position (1552): 5000
//   day/night switch times: day to night 18:00, night to day 06:00
//   day/night thresholds: day to night 40, night to day 60
//   day/night mode (153), exposure mode (16), WB mode (768), PTZ run state
//   (1632), execution status of every command, every other command: 0
//   no dynamic parameters, no failures, version text "IPC-SIM V1.0.0"
constexpr std::pair<uint32_t, uint32_t> kDefaultValues[] = {
    {34, 50}, {2321, 50}, {2337, 50}, {2353, 50}, {770, 128}, {771, 128}, {2528, 1},
};
constexpr uint32_t kDefaultDnTime[4] = {18, 0, 6, 0};
constexpr uint32_t kDefaultDnThr[2] = {40, 60};

}  // namespace

std::mutex& stateLock() { return holder().lock; }

State& state() { return holder().state; }

void resetState(State& p_stState) {
    p_stState = State{};
    p_stState.values.insert(std::begin(kDefaultValues), std::end(kDefaultValues));
    std::copy(std::begin(kDefaultDnTime), std::end(kDefaultDnTime), p_stState.dnTime);
    std::copy(std::begin(kDefaultDnThr), std::end(kDefaultDnThr), p_stState.dnThr);
    p_stState.versionText = isp_sim::kDefaultVersionText;
    placeLens(p_stState, isp_sim::Lens{});
}

void placeLens(State& p_stState, const isp_sim::Lens& p_stLens) {
    p_stState.lens = p_stLens;
    p_stState.values[IA_CMD_MZ_POSITION] = p_stLens.zoomMin;
    p_stState.values[IA_CMD_MF_POSITION] = p_stLens.focusDefault;
}

void logCall(State& p_stState, isp_sim::Call&& p_stCall) {
    while (p_stState.calls.size() >= p_stState.callLimit) {
        p_stState.calls.pop_front();
        ++p_stState.droppedCalls;
    }
    p_stState.calls.push_back(std::move(p_stCall));
}

// 149..152 carry dn_time_st, 145 and 146 dn_thr_st; each command stands for
// one field, but a SET always passes the whole record.
RecordSlot recordSlot(State& p_stState, uint32_t p_nCmd) {
    if (p_nCmd >= 149 && p_nCmd <= 152) return {p_stState.dnTime, 4, p_nCmd - 149};
    if (p_nCmd == 145 || p_nCmd == 146) return {p_stState.dnThr, 2, p_nCmd - 145};
    return {nullptr, 0, 0};
}

uint32_t valueOf(State& p_stState, uint32_t p_nCmd) {
    RecordSlot slot = recordSlot(p_stState, p_nCmd);
    if (slot.words) return slot.words[slot.field];
    auto it = p_stState.values.find(p_nCmd);
    return it == p_stState.values.end() ? 0 : it->second;
}

void storeValue(State& p_stState, uint32_t p_nCmd, uint32_t p_nValue) {
    RecordSlot slot = recordSlot(p_stState, p_nCmd);
    if (slot.words)
        slot.words[slot.field] = p_nValue;
    else
        p_stState.values[p_nCmd] = p_nValue;
}

}  // namespace isp_core
