// The host's text API on a controller initialised on the sample camera:
// arbitrary pair lists, id lists and keys, one call after the other on the
// same live controller.
#include <string.h>

#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "FuzzCamera.h"
#include "FuzzSupport.h"
#include "SensorKeyVal.h"
#include "isp_sim.h"
#include "sensor.h"

namespace {

// Feeds one fuzz input to the controller's text calls and checks a promise after each. The low bit
// of the first byte becomes the cache flag; the rest is cut into a pair list, an id list and raw
// restore keys. The camera is set up once per process, so settings left by earlier inputs carry
// over, and the closing export and layout checks must hold whatever came before.
const size_t kRestoreKeysMax = 8;

// The array gets one slot more than expected, so a surplus pair is counted instead of being cut
// off: with room for 3, a fourth pair gives 4.
u32 pairsIn(const std::string& p_strText, u32 p_nRoom) {
    std::vector<KeyVal> vecPairs(p_nRoom + 1);
    u32 nNum = 0;
    keyval_str2st(p_strText.c_str(), vecPairs.data(), &nNum, p_nRoom + 1);
    return nNum;
}

void checkLayout(FuzzCamera& p_rCamera) {
    ISensorControllerPeer objPeer(p_rCamera.ctrl);
    fuzz_require(objPeer.keyValSum() == p_rCamera.keys.size(), "the layout keeps its length");
    // The bound is inclusive, so nSchemeSum + 1 rows are compared.
    for (u32 nRow = 0; nRow <= g_stSysConf.nSchemeSum; ++nRow)
        for (u32 i = 0; i < objPeer.keyValSum(); ++i)
            fuzz_require(objPeer.rows()[nRow][i].key == p_rCamera.keys[i],
                         "every row keeps its keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    static FuzzCamera& rCamera = (fuzz_setup(DeviceRoot::Sample, nullptr), fuzz_camera());
    isp_sim::clearCalls();
    const bool bCache = p_nSize > 0 && (p_pData[0] & 1);
    FuzzPieces objPieces(p_pData + (p_nSize > 0), p_nSize - (p_nSize > 0));
    const std::string strPairs = objPieces.next();
    const std::string strIds = objPieces.next();
    const std::string strKeys = objPieces.rest();

    fuzz_require(rCamera.ctrl.setParameters(strPairs, bCache) <= 0, "a result of 0 or minus a key");

    std::string strOut = "untouched";
    if (rCamera.ctrl.getParameters(strIds, strOut))
        fuzz_require(pairsIn(strOut, (u32)strIds.size()) <= strIds.size(), "one pair per id");
    else
        fuzz_require(strOut == "untouched", "a refused id list leaves the output");

    // Only whole four-byte keys are used: 10 bytes give keys at offsets 0 and 4, and the last two
    // bytes are ignored.
    for (size_t i = 0; i + 4 <= strKeys.size() && i / 4 < kRestoreKeysMax; i += 4) {
        int nKey = 0;
        memcpy(&nKey, strKeys.data() + i, sizeof(nKey));
        fuzz_require(rCamera.ctrl.restore(nKey) <= 0, "restore gives 0 or a failure");
    }

    std::string strAll;
    fuzz_require(rCamera.ctrl.getAllParameters(strAll), "a scheme is in force");
    fuzz_require(pairsIn(strAll, (u32)rCamera.keys.size()) == rCamera.keys.size(),
                 "the export holds the whole row");
    checkLayout(rCamera);
    return 0;
}
