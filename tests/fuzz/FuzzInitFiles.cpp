// Scheme and version files as a power cut, a bad flash or another process may
// leave them, read by init on the sample camera with the small style: any
// bytes in each, or no file.
#include <string.h>

#include <string>
#include <vector>

#include "ControllerPeer.h"
#include "FuzzCamera.h"
#include "FuzzSupport.h"
#include "GThread.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

const int kSchemes = 4;
const char kVersionFile[] = "/mnt/mtd/code/config_file/snsversion.cfg";
const u32 kVersion = 8;

std::string schemeFile(int p_nScheme) {
    return "/mnt/mtd/code/config_file/sensor" + std::to_string(p_nScheme) + ".cfg";
}

// The factory keys, in order, as the first start lays them out.
const std::vector<u32>& layout() {
    static const std::vector<u32> s_vecKeys = [] {
        DeviceRoot& rRoot = fuzz_setup(DeviceRoot::Sample, nullptr);
        fuzz_small_style(rRoot);
        // A turn's second lasts 100 us: uinit never waits a turn out, and the
        // thread does not spin between init and uinit.
        host_sim::setTimeScale(1e-4);
        ISensorController objCtrl;
        fuzz_require(objCtrl.init(sampleModule(kSchemes)), "the sample camera starts");
        std::vector<u32> vecKeys = fuzz_layout(objCtrl);
        objCtrl.uinit();
        rRoot.remove(kVersionFile);
        return vecKeys;
    }();
    return s_vecKeys;
}

// True when the bytes are exactly a row of the layout: such a file is loaded as it is.
bool holdsLayout(const std::string& p_strBytes) {
    const std::vector<u32>& vecKeys = layout();
    if (p_strBytes.size() != vecKeys.size() * sizeof(KeyVal)) return false;
    for (size_t i = 0; i < vecKeys.size(); ++i) {
        KeyVal st;
        memcpy(&st, p_strBytes.data() + i * sizeof(KeyVal), sizeof(st));
        if (st.key != vecKeys[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    const std::vector<u32>& vecKeys = layout();
    DeviceRoot& rRoot = fuzz_setup();
    isp_sim::clearCalls();
    // Bit i of the first byte: scheme file i is there; bit 4: the version file is.
    const unsigned nPresent = p_nSize > 0 ? p_pData[0] : 0;
    FuzzPieces objPieces(p_pData + (p_nSize > 0), p_nSize - (p_nSize > 0));
    const std::string strVersion = objPieces.next();
    std::string aSchemes[kSchemes];
    for (int i = 0; i < kSchemes; ++i)
        aSchemes[i] = i + 1 < kSchemes ? objPieces.next() : objPieces.rest();

    if (nPresent & (1u << kSchemes))
        rRoot.write(kVersionFile, strVersion);
    else
        rRoot.remove(kVersionFile);
    for (int i = 0; i < kSchemes; ++i) {
        if (nPresent & (1u << i))
            rRoot.write(schemeFile(i), aSchemes[i]);
        else
            rRoot.remove(schemeFile(i));
    }
    u32 nStored = 0;
    const bool bSameVersion =
        (nPresent & (1u << kSchemes)) && strVersion.size() == sizeof(nStored) &&
        (memcpy(&nStored, strVersion.data(), sizeof(nStored)), nStored == kVersion);

    ISensorController objCtrl;
    fuzz_require(objCtrl.init(sampleModule(kSchemes)), "init starts on any files");
    ISensorControllerPeer objPeer(objCtrl);
    // The turns would switch schemes meanwhile; the rows are read as init left them.
    objPeer.thread()->stop();
    fuzz_require(objPeer.keyValSum() == vecKeys.size(), "the layout comes from the style alone");
    for (int i = 0; i <= kSchemes; ++i)
        for (size_t k = 0; k < vecKeys.size(); ++k)
            fuzz_require(objPeer.rows()[i][k].key == vecKeys[k], "every row has the factory keys");
    for (int i = 0; i < kSchemes; ++i) {
        if (!bSameVersion || !(nPresent & (1u << i)) || !holdsLayout(aSchemes[i])) continue;
        fuzz_require(0 == memcmp(objPeer.rows()[i], aSchemes[i].data(), aSchemes[i].size()),
                     "a whole file of the layout is the row");
    }
    objCtrl.uinit();
    return 0;
}
