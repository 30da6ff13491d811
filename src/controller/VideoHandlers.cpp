// Handlers of the settings that concern the video pipeline as well as the
// ISP: mirror, beaway, stabilisation, wide dynamic range, capture offset.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "controller/IspQuery.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"

namespace {

// With beaway on, the picture is turned: the two mirror directions trade places.
u32 swapMirror(u32 p_nMirror, u32 p_nBeaway) {
    if (0 == p_nBeaway) return p_nMirror;
    if (1 == p_nMirror) return 2;
    if (2 == p_nMirror) return 1;
    return p_nMirror;
}

// doHwdr and doImageAdjust: the ISP first, then the video module, whose result counts.
// A failed ISP call is a failed check at the handler's site.
void ispBeforeVideo(const SnsSite& p_stSite, u32 p_nKey, u32 p_nDir, void* p_pVal) {
    SNS_CHECK_AT(p_stSite, SNS_SUCCESS == isp::doIaCmd(p_nKey, p_nDir, p_pVal),
                 "SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)", "");
}

}  // namespace

// Every handler here reads the value; a missing one goes to doIaCmd, which refuses it.

int ISensorController::doMirror(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    u32 nGiven = *(u32*)p_pVal;
    u32 nBeaway = 0;
    getKeyValFromCache((u32)m_nCurScheme, KEY_BEAWAY, nBeaway);
    u32 nMirror = swapMirror(nGiven, nBeaway);
    SNS_DBG("nMirror(%u --> %u), nBeaway:%u\n", nGiven, nMirror, nBeaway);
    SNS_CHECK(SNS_SUCCESS == notifyToVideo((int)p_nKey, (int)nMirror),
              "SNS_SUCCESS == notifyToVideo(p_nKey, nMirror)", "");
    return doIaCmd(p_nKey, p_nDir, &nMirror);
}

int ISensorController::doBeaway(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    u32 nBeaway = *(u32*)p_pVal;
    u32 nMirror = 0;
    getKeyValFromCache((u32)m_nCurScheme, KEY_MIRROR, nMirror);
    nMirror = swapMirror(nMirror, nBeaway);
    SNS_CHECK(SNS_SUCCESS == notifyToVideo(IA_CMD_UI_MIRROR, (int)nMirror),
              "SNS_SUCCESS == notifyToVideo(IA_CMD_UI_MIRROR, nMirror)", "");
    SNS_CHECK(SNS_SUCCESS == notifyToVideo((int)p_nKey, (int)nBeaway),
              "SNS_SUCCESS == notifyToVideo(p_nKey, nBeaway)", "");
    // The ISP turns the picture itself; its mirror command is not sent again.
    return doIaCmd(p_nKey, p_nDir, &nBeaway);
}

int ISensorController::doDIS(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    SNS_CHECK(SNS_SUCCESS == notifyToVideo((int)p_nKey, (int)*(u32*)p_pVal),
              "SNS_SUCCESS == notifyToVideo(p_nKey, *(u32*)p_pVal)", "");
    return doIaCmd(p_nKey, p_nDir, p_pVal);
}

int ISensorController::doHwdr(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    ispBeforeVideo(SNS_SITE, p_nKey, p_nDir, p_pVal);
    return notifyToVideo((int)p_nKey, (int)*(u32*)p_pVal);
}

int ISensorController::doImageAdjust(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!p_pVal) return doIaCmd(p_nKey, p_nDir, p_pVal);
    ispBeforeVideo(SNS_SITE, p_nKey, p_nDir, p_pVal);
    return notifyToVideo((int)p_nKey, (int)*(u32*)p_pVal);
}
