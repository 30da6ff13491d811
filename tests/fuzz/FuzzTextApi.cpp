// The host's text API on a controller initialised on the sample camera:
// arbitrary pair lists, id lists and keys, one call after the other on the
// same live controller.
#include <string.h>

#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "FuzzSupport.h"
#include "GThread.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "host_sim.h"
#include "SensorKeyVal.h"
#include "isp_sim.h"
#include "sensor.h"

namespace {

const size_t kRestoreKeysMax = 8;

struct Live {
    ISensorController ctrl;
    std::vector<u32> keys;  // the layout every row keeps
};

Live& live() {
    static Live* s_pLive = [] {
        fuzz_setup(DeviceRoot::Sample, nullptr);
        Live* pLive = new Live;
        // The first turn's wait ends at once.
        host_sim::setTimeScale(0);
        fuzz_require(pLive->ctrl.init(sampleModule()), "the sample camera starts");
        // The turns would switch schemes at random; the inputs alone drive the controller.
        ISensorControllerPeer objPeer(pLive->ctrl);
        objPeer.thread()->stop();
        for (u32 i = 0; i < objPeer.keyValSum(); ++i) pLive->keys.push_back(objPeer.factory()[i].key);
        return pLive;
    }();
    return *s_pLive;
}

u32 pairsIn(const std::string& p_strText, u32 p_nRoom) {
    std::vector<KeyVal> vecPairs(p_nRoom + 1);
    u32 nNum = 0;
    keyval_str2st(p_strText.c_str(), vecPairs.data(), &nNum, p_nRoom + 1);
    return nNum;
}

void checkLayout(Live& p_rLive) {
    ISensorControllerPeer objPeer(p_rLive.ctrl);
    fuzz_require(objPeer.keyValSum() == p_rLive.keys.size(), "the layout keeps its length");
    for (u32 nRow = 0; nRow <= g_stSysConf.nSchemeSum; ++nRow)
        for (u32 i = 0; i < objPeer.keyValSum(); ++i)
            fuzz_require(objPeer.rows()[nRow][i].key == p_rLive.keys[i], "every row keeps its keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    Live& rLive = live();
    isp_sim::clearCalls();
    const bool bCache = p_nSize > 0 && (p_pData[0] & 1);
    FuzzPieces objPieces(p_pData + (p_nSize > 0), p_nSize - (p_nSize > 0));
    const std::string strPairs = objPieces.next();
    const std::string strIds = objPieces.next();
    const std::string strKeys = objPieces.rest();

    fuzz_require(rLive.ctrl.setParameters(strPairs, bCache) <= 0, "a result of 0 or minus a key");

    std::string strOut = "untouched";
    if (rLive.ctrl.getParameters(strIds, strOut))
        fuzz_require(pairsIn(strOut, (u32)strIds.size()) <= strIds.size(), "one pair per id");
    else
        fuzz_require(strOut == "untouched", "a refused id list leaves the output");

    for (size_t i = 0; i + 4 <= strKeys.size() && i / 4 < kRestoreKeysMax; i += 4) {
        int nKey = 0;
        memcpy(&nKey, strKeys.data() + i, sizeof(nKey));
        fuzz_require(rLive.ctrl.restore(nKey) <= 0, "restore gives 0 or a failure");
    }

    std::string strAll;
    fuzz_require(rLive.ctrl.getAllParameters(strAll), "a scheme is in force");
    fuzz_require(pairsIn(strAll, (u32)rLive.keys.size()) == rLive.keys.size(),
                 "the export holds the whole row");
    checkLayout(rLive);
    return 0;
}
