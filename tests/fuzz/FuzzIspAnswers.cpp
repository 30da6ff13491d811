// The ISP's answers from outside: this program's own ia_ioctrl takes the
// place of the simulated library and fills each query's answer, at the size
// the library's interface gives it, from the input, so that counts, ranges,
// the version text and corrected values may be anything.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "FuzzCamera.h"
#include "FuzzSupport.h"
#include "SensorFile.h"
#include "SensorKeyVal.h"
#include "ia_ctrl.h"

namespace {

// What the current input still has to answer with.
const uint8_t* g_pAnswer = nullptr;
size_t g_nAnswerLeft = 0;

void takeAnswer(void* p_pData, size_t p_nSize) {
    const size_t nTaken = std::min(p_nSize, g_nAnswerLeft);
    if (nTaken) memcpy(p_pData, g_pAnswer, nTaken);
    memset(static_cast<uint8_t*>(p_pData) + nTaken, 0, p_nSize - nTaken);
    g_pAnswer += nTaken;
    g_nAnswerLeft -= nTaken;
}

// The size of each answer as the library's interface gives it.
size_t answerSize(uint32_t p_nCmd, int p_nOpt) {
    switch (p_nOpt) {
        case IA_CMD_OPT_GET:
            if (IA_CMD_DYNAMIC_PARAMS_CMDS_GET == p_nCmd) return sizeof(ia_dynamic_params_cmds_st);
            if (IA_CMD_CAMERA_VERSION == p_nCmd) return IA_CAMERA_VERSION_LEN;
            if (p_nCmd >= KEY_DTN_H && p_nCmd <= KEY_NTD_M) return 4 * sizeof(u32);
            if (KEY_DTN_THR == p_nCmd || KEY_NTD_THR == p_nCmd) return 2 * sizeof(u32);
            return sizeof(u32);
        case IA_CMD_OPT_GET_PARAM_RNAGE:
            return sizeof(ia_dynamic_params_attr_st);
        case IA_CMD_OPT_CORRECT_PARAM:
        case IA_CMD_OPT_GET_EXEC_STATUS:
            return sizeof(u32);
        default:
            return 0;
    }
}

}  // namespace

// Every answer comes from the input; a byte of it also decides whether the call fails.
extern "C" int ia_ioctrl(ia_cmd_e p_eCmd, int p_nOpt, void* p_pData) {
    uint8_t nFail = 0;
    takeAnswer(&nFail, 1);
    if (nFail >= 0xF0) return -(int)(nFail & 0x0F) - 1;
    const size_t nSize = answerSize((uint32_t)p_eCmd, p_nOpt);
    if (p_pData && nSize) takeAnswer(p_pData, nSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    static FuzzCamera& rCamera =
        (fuzz_small_style(fuzz_setup(DeviceRoot::Sample, nullptr)), fuzz_camera());
    g_pAnswer = p_pData;
    g_nAnswerLeft = p_nSize;

    std::string strDna;
    getDnaStyle(g_szFuzzStyle, strDna);

    std::string strAll;
    rCamera.ctrl.getAllParameters(strAll);
    ISensorControllerPeer objPeer(rCamera.ctrl);
    for (size_t i = 0; i < rCamera.keys.size(); ++i)
        fuzz_require(objPeer.rows()[0][i].key == rCamera.keys[i],
                     "a correction changes values only");

    std::string strOut;
    fuzz_require(
        rCamera.ctrl.getParameters("(34,2496,4112,149,150,151,152,145,146,153,1632)", strOut),
        "a well-formed id list is answered");
    std::vector<KeyVal> vecPairs(12);
    u32 nPairs = 0;
    keyval_str2st(strOut.c_str(), vecPairs.data(), &nPairs, (u32)vecPairs.size());
    for (u32 i = 0; i < nPairs; ++i)
        fuzz_require(vecPairs[i].key != 2496 && vecPairs[i].key != 4112,
                     "a text or a list is never answered as a value");

    std::string strVersion;
    if (rCamera.ctrl.getCameraVerInf(strVersion))
        fuzz_require(strVersion.size() <= IA_CAMERA_VERSION_LEN, "the version fits its buffer");
    int nValue = 0;
    int nRatio = 0;
    rCamera.ctrl.getCmdExecStatus(34, nValue);
    rCamera.ctrl.getDNMode(nValue);
    rCamera.ctrl.getFocusMode(nValue);
    rCamera.ctrl.getFocusValue(nValue);
    rCamera.ctrl.getZoomValue(nValue, nRatio);
    return 0;
}
