// Lens and PTZ operations: straight to the ISP, never through the schemes.
#include "ISensorController.h"
#include "controller/IspQuery.h"
#include "ia_ctrl.h"

namespace {

// Zoom positions of the magnifications x1 to x16.
const u32 kZoomTable[] = {16384, 24576, 27264, 28672, 29056, 29440, 29728, 30016,
                          30208, 30400, 30560, 30720, 30912, 31104, 31232, 31424};
const int kZoomSteps = sizeof(kZoomTable) / sizeof(kZoomTable[0]);

// Magnification in thousandths, interpolated between the table's positions.
// Above the last position the ratio is unknown and left as it was.
void zoomRatio(u32 p_nPos, int& p_rnRatio) {
    if (p_nPos <= kZoomTable[0]) {
        p_rnRatio = 1000;
        return;
    }
    for (int k = 1; k < kZoomSteps; ++k) {
        if (p_nPos <= kZoomTable[k]) {
            u32 nBelow = ((kZoomTable[k] - p_nPos) * 1000) / (kZoomTable[k] - kZoomTable[k - 1]);
            p_rnRatio = 1000 * (k + 1) - (int)nBelow;
            return;
        }
    }
}

// ISP commands of the iris steps (their keys are 17 and 18).
const u32 kIrisUpCmd = 83;
const u32 kIrisDownCmd = 84;
// Modes the ISP must be in before it takes an iris or a focus step.
const u32 kExposeModeIris = 3;
const u32 kFocusModeStep = 1;

// Switches a mode, then sends one step; a refused mode sends no step.
bool modeThenStep(u32 p_nModeCmd, u32 p_nMode, u32 p_nStepCmd) {
    if (SNS_SUCCESS != isp::doIaCmd(p_nModeCmd, IA_CMD_OPT_SET, &p_nMode)) return false;
    u32 nStep = 1;
    return SNS_SUCCESS == isp::doIaCmd(p_nStepCmd, IA_CMD_OPT_SET, &nStep);
}

// One value set through the controller's general handler.
bool setValue(ISensorController& p_objCtrl, u32 p_nCmd, u32 p_nValue) {
    return SNS_SUCCESS == p_objCtrl.doIaCmd(p_nCmd, IA_CMD_OPT_SET, &p_nValue);
}

}  // namespace

bool ISensorController::getFocusMode(int& p_nMode) {
    return SNS_SUCCESS == ispQueryValue(IA_CMD_AUTO_FOCUS_MODE, IA_CMD_OPT_GET, p_nMode);
}

bool ISensorController::setFocusMode(int p_nMode) {
    return setValue(*this, IA_CMD_AUTO_FOCUS_MODE, (u32)p_nMode);
}

bool ISensorController::getFocusValue(int& p_nPos) {
    return SNS_SUCCESS == ispQueryValue(IA_CMD_MF_POSITION, IA_CMD_OPT_GET, p_nPos);
}

bool ISensorController::setFocusValue(int p_nPos) {
    return setValue(*this, IA_CMD_MF_POSITION, (u32)p_nPos);
}

bool ISensorController::setZoomValue(int p_nPos) {
    return setValue(*this, IA_CMD_MZ_POSITION, (u32)p_nPos);
}

bool ISensorController::getZoomValue(int& p_nPos, int& p_nRatio) {
    if (SNS_SUCCESS != ispQueryValue(IA_CMD_MZ_POSITION, IA_CMD_OPT_GET, p_nPos)) return false;
    zoomRatio((u32)p_nPos, p_nRatio);
    return true;
}

bool ISensorController::setPTZRunState(int p_nState) {
    return setValue(*this, IA_CMD_PTZ_RUN_STATE, (u32)p_nState);
}

bool ISensorController::zoomIn() { return setValue(*this, IA_CMD_ZOOM_IN, 1); }

bool ISensorController::zoomOut() { return setValue(*this, IA_CMD_ZOOM_OUT, 1); }

bool ISensorController::irisUp() {
    return modeThenStep(IA_CMD_EXPOSE_MODE, kExposeModeIris, kIrisUpCmd);
}

bool ISensorController::irisDown() {
    return modeThenStep(IA_CMD_EXPOSE_MODE, kExposeModeIris, kIrisDownCmd);
}

bool ISensorController::focusNear() {
    return modeThenStep(IA_CMD_AUTO_FOCUS_MODE, kFocusModeStep, IA_CMD_FOCUS_NEAR);
}

bool ISensorController::focusFar() {
    return modeThenStep(IA_CMD_AUTO_FOCUS_MODE, kFocusModeStep, IA_CMD_FOCUS_FAR);
}
