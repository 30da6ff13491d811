#include "IspLens.h"

#include <algorithm>

namespace isp_core {

namespace {

struct Axis {
    uint32_t posCmd;
    uint32_t min;
    uint32_t max;
    uint32_t step;
};

Axis zoomAxis(const isp_sim::Lens& p_stLens) {
    return {IA_CMD_MZ_POSITION, p_stLens.zoomMin, p_stLens.zoomMax, p_stLens.zoomStep};
}
Axis focusAxis(const isp_sim::Lens& p_stLens) {
    return {IA_CMD_MF_POSITION, p_stLens.focusMin, p_stLens.focusMax, p_stLens.focusStep};
}

struct StepCmd {
    uint32_t cmd;
    Axis (*axis)(const isp_sim::Lens&);
    int sign;
};
const StepCmd kSteps[] = {
    {IA_CMD_ZOOM_IN, zoomAxis, 1},
    {IA_CMD_ZOOM_OUT, zoomAxis, -1},
    {IA_CMD_FOCUS_NEAR, focusAxis, -1},
    {IA_CMD_FOCUS_FAR, focusAxis, 1},
};

// Positions are read as signed: the host passes an int, so -1 lies below the
// range rather than far above it.
void place(State& p_stState, const Axis& p_stAxis, int64_t p_nPos) {
    storeValue(p_stState, p_stAxis.posCmd,
               (uint32_t)std::clamp<int64_t>(p_nPos, p_stAxis.min, p_stAxis.max));
}

}  // namespace

bool lensSet(State& p_stState, uint32_t p_nCmd, uint32_t p_nValue) {
    for (const Axis& stAxis : {zoomAxis(p_stState.lens), focusAxis(p_stState.lens)}) {
        if (p_nCmd == stAxis.posCmd) {
            place(p_stState, stAxis, (int32_t)p_nValue);
            return true;
        }
    }
    for (const StepCmd& stStep : kSteps) {
        if (p_nCmd == stStep.cmd) {
            // The step command keeps the value it was given; one call is one step.
            storeValue(p_stState, p_nCmd, p_nValue);
            const Axis stAxis = stStep.axis(p_stState.lens);
            int64_t nPos = (int32_t)valueOf(p_stState, stAxis.posCmd);
            place(p_stState, stAxis, nPos + stStep.sign * (int64_t)stAxis.step);
            return true;
        }
    }
    return false;
}

}  // namespace isp_core
