// Lets ia_ioctrl correct, in place, the values of records whose keys are on its list of dynamic
// parameter commands. The list is fetched first, then each command is looked up in the caller's
// array, the record's key doubling as the command to issue. Failures show only in the reports:
// each path returns SNS_SUCCESS.
#define SNS_UNIT "SensorKeyVal.cpp"

#include <string.h>

#include "SensorKeyVal.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"

namespace {

// The first match wins, so of two records with one key only the earlier is corrected.
int findKey(const KeyVal* p_pKeyval, u32 p_nNum, u32 p_nKey) {
    for (u32 i = 0; i < p_nNum; ++i)
        if (p_pKeyval[i].key == p_nKey) return (int)i;
    return -1;
}

}  // namespace

int keyval_correct(KeyVal* p_pKeyval, u32 p_nNum) {
    if (!SNS_CHECK(NULL != p_pKeyval, "NULL != p_pKeyval", "")) return SNS_SUCCESS;

    ia_dynamic_params_cmds_st dnaCmdList;
    // A failed fetch is reported but does not return: if it wrote nothing, cmd_cnt is still 0 and
    // the test below ends the work.
    memset(&dnaCmdList, 0, sizeof(dnaCmdList));
    SNS_CHECK(SNS_SUCCESS ==
                  ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, (void*)(&dnaCmdList)),
              "SNS_SUCCESS == ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, "
              "(void*)(&dnaCmdList))",
              "");
    if (dnaCmdList.cmd_cnt <= 0) return SNS_SUCCESS;

    int nCmdCnt = dnaCmdList.cmd_cnt;
    if (nCmdCnt > IA_DNA_CMD_MAX) {
        SNS_WARN("cmd_cnt(%d) is more than the list holds, only %d commands are corrected\n",
                 nCmdCnt, IA_DNA_CMD_MAX);
        nCmdCnt = IA_DNA_CMD_MAX;
    }
    for (int i = 0; i < nCmdCnt; ++i) {
        int index = findKey(p_pKeyval, p_nNum, dnaCmdList.cmd_list[i]);
        // No record carries this command: there is nothing to correct.
        if (!SNS_CHECK(-1 != index, "-1 != index", "")) continue;
        SNS_DBG("before correct: (%d,%d)\n", (int)p_pKeyval[index].key,
                (int)p_pKeyval[index].value);
        // A failure here does not end the loop; the next command is still tried.
        SNS_CHECK(SNS_SUCCESS == ia_ioctrl((ia_cmd_e)p_pKeyval[index].key, IA_CMD_OPT_CORRECT_PARAM,
                                           &p_pKeyval[index].value),
                  "SNS_SUCCESS == ia_ioctrl((ia_cmd_e)p_pKeyval[index].key, "
                  "IA_CMD_OPT_CORRECT_PARAM, &p_pKeyval[index].value)",
                  "");
        SNS_PLAIN("after correct: (%d,%d)\n", (int)p_pKeyval[index].key,
                  (int)p_pKeyval[index].value);
    }
    return SNS_SUCCESS;
}
