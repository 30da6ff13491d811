// The general handlers, through which every ISP call of the controller goes,
// and the two host queries that ask the ISP directly.
#define SNS_UNIT "ISensorController.cpp"

#include <string.h>

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "controller/IspQuery.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"

int ISensorController::doIaCmd(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    if (!SNS_ASSERT(NULL != p_pVal, "p_nKey(%u) p_nDir(%u)\n", p_nKey, p_nDir)) return -1;
    return isp::doIaCmd(p_nKey, p_nDir, p_pVal);
}

int ISensorController::doIaCmd_User(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // A bulk re-application of stored values must not replay one-shot steps.
    if (ops::testFlag(*this, initing_flag | resetting_flag | restoring_flag | switching_flag)) {
        SNS_DBG("ignored auto focus once !!!\n");
        return SNS_SUCCESS;
    }
    return doIaCmd(p_nKey, p_nDir, p_pVal);
}

bool ISensorController::getCmdExecStatus(int p_nCmd, int& p_nStatus) {
    if (SNS_SUCCESS != ispQueryStatus((u32)p_nCmd, p_nStatus))
        return false;
    SNS_DBG(
        "=================  get exec status cmd(0x%x)       value(%d)   ======================\n",
        (unsigned)p_nCmd, p_nStatus);
    return true;
}

bool ISensorController::getCameraVerInf(std::string& p_strVersion) {
    char szVersion[IA_CAMERA_VERSION_LEN] = {0};
    if (SNS_SUCCESS != doIaCmd(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, szVersion)) return false;
    // A text that fills the whole buffer still ends at the buffer.
    p_strVersion.assign(szVersion, strnlen(szVersion, sizeof(szVersion)));
    return true;
}
