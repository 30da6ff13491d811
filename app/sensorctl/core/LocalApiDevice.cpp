// The owner's operations on the camera itself: the lens, the logs, the debug level.
#include <fstream>

#include "CallLogs.h"
#include "LocalApiHeld.h"
#include "DeviceRootPath.h"
#include "ia_ctrl.h"
#include "isp_sim.h"

namespace sensorctl {

// Makes one move on one axis, then reads the position back for the answer. Two things tell the
// outcome: stWhy is filled when the move itself makes no sense, and bOk is false when the
// controller turned down a valid one.
Result<LensState> LocalApi::lens(const std::string& p_strAxis, const Given& p_stMove) {
    Held held(*this);
    ISensorController& objCtrl = m_objSession.controller();
    const isp_sim::Lens stLens = isp_sim::lens();
    LensState stState;
    stState.axis = p_strAxis;
    stState.move = shownText(p_stMove);
    const std::string& strMove = stState.move;
    Reason stWhy;
    // Handles a move that is none of the axis's words as a target position. The controller is
    // called only if the number parses within the lens's own limits; otherwise stWhy holds the
    // reason and the setter is skipped.
    auto position = [&](uint32_t p_nMin, uint32_t p_nMax, bool (ISensorController::*p_fnSet)(int)) {
        int64_t nPos = 0;
        return parseGiven(p_stMove, p_nMin, p_nMax, nPos, stWhy) && (objCtrl.*p_fnSet)((int)nPos);
    };
    bool bOk = false;
    if (p_strAxis == "zoom") {
        bOk = strMove == "in" ? objCtrl.zoomIn()
              : strMove == "out"
                  ? objCtrl.zoomOut()
                  : position(stLens.zoomMin, stLens.zoomMax, &ISensorController::setZoomValue);
        // The move has succeeded by now, so a position that cannot be read is reported as -1 and
        // not as a failure.
        if (bOk && !objCtrl.getZoomValue(stState.position, stState.ratio)) stState.position = -1;
    } else if (p_strAxis == "focus") {
        // A continuous move is a step and the run state; "" only reports.
        bOk = strMove.empty()     ? true
              : strMove == "near" ? objCtrl.focusNear()
              : strMove == "far"  ? objCtrl.focusFar()
              : strMove == "run"  ? objCtrl.setPTZRunState(1)
              : strMove == "stop"
                  ? objCtrl.setPTZRunState(0)
                  : position(stLens.focusMin, stLens.focusMax, &ISensorController::setFocusValue);
        if (bOk && !objCtrl.getFocusValue(stState.position)) stState.position = -1;
        int nRun = 0;
        // The run state is read back rather than taken from the move, so a bare report with an
        // empty move shows it too.
        if (bOk && objCtrl.getParameter(IA_CMD_PTZ_RUN_STATE, nRun)) stState.moving = nRun != 0;
    } else if (p_strAxis == "iris" && (strMove == "up" || strMove == "down")) {
        // The iris only steps up or down, and no position is read back for it.
        bOk = strMove == "up" ? objCtrl.irisUp() : objCtrl.irisDown();
    } else {
        // Reached for an unknown axis and also for the iris with any other word, such as "iris"
        // with "5".
        stWhy = because(Why::NotAMove, {{"move", strMove}, {"axis", p_strAxis}});
    }
    // The reason must be looked at before bOk, which is false in these cases too; the other way
    // round, a bad number would be reported as a move the controller refused.
    if (!stWhy.text.empty()) return refusal<LensState>(failure(p_strAxis, stWhy));
    if (!bOk)
        return refusal<LensState>(
            failure(p_strAxis, because(Why::MoveRefused, {{"move", strMove}})));
    return success(stState);
}

Result<Done> LocalApi::restoreAe() {
    Held held(*this);
    if (!m_objSession.controller().restoreAeMode())
        return refusal<Done>(failure("ae", because(Why::ModesNotBack)));
    return success(Done{});
}

// Moves new entries from both sources into the numbered logs, turning them into text with the key
// names of the current style. It takes no lock itself, so the caller must hold the session.
void LocalApi::collectLogs() {
    uint64_t nDropped = 0;
    std::vector<isp_sim::Call> vecCalls = takeIspCalls(nDropped);
    m_objIspLog.skip(nDropped);
    for (const isp_sim::Call& stCall : vecCalls)
        m_objIspLog.add(describeIspCall(stCall, m_objNames));
    // nDropped is shared by both logs, so each skip() has to follow its own take.
    std::vector<VideoNote> vecNotes = m_objSession.videoLog().take(nDropped);
    m_objVideoLog.skip(nDropped);
    for (const VideoNote& stNote : vecNotes)
        m_objVideoLog.add(describeVideoNote(stNote, m_objNames));
}

// Collecting first brings the log up to this moment before the entries after p_nAfter are picked.
Result<LogLines> LocalApi::ispLog(uint64_t p_nAfter) {
    Held held(*this);
    collectLogs();
    return success(m_objIspLog.after(p_nAfter));
}

Result<LogLines> LocalApi::videoLog(uint64_t p_nAfter) {
    Held held(*this);
    collectLogs();
    return success(m_objVideoLog.after(p_nAfter));
}

Result<DebugState> LocalApi::debug(const Given& p_stLevel, bool p_bAbort) {
    Held held(*this);
    int64_t nLevel = 0;
    Reason stWhy;
    if (!parseGiven(p_stLevel, 0, 7, nLevel, stWhy))
        return refusal<DebugState>(failure("debug", stWhy));
    const std::string strPath = sns_path("/mnt/mtd/sign/Debug.sign");
    // The file is replaced whole: level 3 with abort gives the lines "3" and "1".
    std::ofstream file(strPath, std::ios::trunc);
    file << nLevel << "\n" << (p_bAbort ? 1 : 0) << "\n";
    // A failed open leaves the stream in a failed state, so this one test covers opening as well
    // as writing.
    if (!file.flush())
        return refusal<DebugState>(failure("debug", said("cannot write " + strPath)));
    return success(DebugState{(int)nLevel, p_bAbort});
}

}  // namespace sensorctl
