#define SNS_UNIT "ISensorController.cpp"

#include "controller/IspQuery.h"

#include <string.h>

#include "ISensorController.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"

namespace {

// Room for every answer the ISP may write; the range record is the largest.
const size_t kAnswerWords = sizeof(ia_dynamic_params_attr_st) / sizeof(u32);
static_assert(kAnswerWords * sizeof(u32) >= sizeof(ia_dynamic_params_cmds_st), "list fits");
static_assert(kAnswerWords * sizeof(u32) >= IA_CAMERA_VERSION_LEN, "version text fits");

// A GET of 149..152 answers the whole switch-time record, one of 145/146 the
// threshold record; each command stands for one field.
size_t answerField(u32 p_nCmd, u32 p_nOpt) {
    if (IA_CMD_OPT_GET != p_nOpt) return 0;
    if (p_nCmd >= KEY_DTN_H && p_nCmd <= KEY_NTD_M) return p_nCmd - KEY_DTN_H;
    if (KEY_DTN_THR == p_nCmd || KEY_NTD_THR == p_nCmd) return p_nCmd - KEY_DTN_THR;
    return 0;
}

// The value may be a byte buffer (the version text): read the word bytewise.
u32 firstWord(const void* p_pVal) {
    u32 nWord = 0;
    memcpy(&nWord, p_pVal, sizeof(nWord));
    return nWord;
}

}  // namespace

int isp::doIaCmd(u32 p_nCmd, u32 p_nDir, void* p_pVal) {
    SNS_DBG_INPLACE("====================== cmd:%d dir:%d val:%d =====================begin\n",
                    (int)p_nCmd, (int)p_nDir, (int)firstWord(p_pVal));
    int nRet = ia_ioctrl((ia_cmd_e)p_nCmd, (int)p_nDir, p_pVal);
    SNS_DBG_INPLACE("====================== cmd:%d dir:%d val:%d =====================end\n",
                    (int)p_nCmd, (int)p_nDir, (int)firstWord(p_pVal));
    return nRet;
}

bool ispAnswersValue(u32 p_nCmd) {
    return IA_CMD_CAMERA_VERSION != p_nCmd && IA_CMD_DYNAMIC_PARAMS_CMDS_GET != p_nCmd;
}

int ispQueryValue(u32 p_nCmd, u32 p_nOpt, int& p_rnValue) {
    u32 aAnswer[kAnswerWords] = {};
    const int nRet = isp::doIaCmd(p_nCmd, p_nOpt, aAnswer);
    if (SNS_SUCCESS == nRet) p_rnValue = (int)aAnswer[answerField(p_nCmd, p_nOpt)];
    return nRet;
}

int ispQueryStatus(u32 p_nCmd, int& p_rnStatus) {
    u32 aAnswer[kAnswerWords] = {(u32)p_rnStatus};
    const int nRet = isp::doIaCmd(p_nCmd, IA_CMD_OPT_GET_EXEC_STATUS, aAnswer);
    p_rnStatus = (int)aAnswer[0];
    return nRet;
}
