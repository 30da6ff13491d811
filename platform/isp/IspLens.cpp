#include "IspLens.h"

#include <algorithm>

namespace isp_core {

namespace {

struct Axis {
    uint32_t posCmd;
    uint32_t min;
    uint32_t max;
};
const Axis kZoom{IA_CMD_MZ_POSITION, isp_sim::kZoomMin, isp_sim::kZoomMax};
const Axis kFocus{IA_CMD_MF_POSITION, isp_sim::kFocusMin, isp_sim::kFocusMax};

struct StepCmd {
    uint32_t cmd;
    const Axis* axis;
    int64_t delta;
};
const StepCmd kSteps[] = {
    {IA_CMD_ZOOM_IN, &kZoom, isp_sim::kZoomStep},
    {IA_CMD_ZOOM_OUT, &kZoom, -(int64_t)isp_sim::kZoomStep},
    {IA_CMD_FOCUS_NEAR, &kFocus, -(int64_t)isp_sim::kFocusStep},
    {IA_CMD_FOCUS_FAR, &kFocus, isp_sim::kFocusStep},
};

// Positions are read as signed: the host passes an int, so -1 lies below the
// range rather than far above it.
void place(State& p_stState, const Axis& p_stAxis, int64_t p_nPos) {
    storeValue(p_stState, p_stAxis.posCmd,
               (uint32_t)std::clamp<int64_t>(p_nPos, p_stAxis.min, p_stAxis.max));
}

}  // namespace

bool lensSet(State& p_stState, uint32_t p_nCmd, uint32_t p_nValue) {
    for (const Axis* pAxis : {&kZoom, &kFocus}) {
        if (p_nCmd == pAxis->posCmd) {
            place(p_stState, *pAxis, (int32_t)p_nValue);
            return true;
        }
    }
    for (const StepCmd& stStep : kSteps) {
        if (p_nCmd == stStep.cmd) {
            // The step command keeps the value it was given; one call is one step.
            storeValue(p_stState, p_nCmd, p_nValue);
            int64_t nPos = (int32_t)valueOf(p_stState, stStep.axis->posCmd);
            place(p_stState, *stStep.axis, nPos + stStep.delta);
            return true;
        }
    }
    return false;
}

}  // namespace isp_core
