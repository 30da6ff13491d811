// The debug sign file from outside: read before every report, then a report
// of each kind that never ends the process.
#define SNS_UNIT "SensorFile.cpp"
#include <stdlib.h>

#include <string>

#include "FuzzSupport.h"
#include "diag/SensorReport.h"
#include "sensor.h"

namespace {

const char kSign[] = "/mnt/mtd/sign/Debug.sign";

// The line's number when it is plain short digits, which every reading agrees on.
bool plainNumber(const std::string& p_strLine, int& p_rnValue) {
    if (p_strLine.empty() || p_strLine.size() > 6) return false;
    for (char c : p_strLine)
        if (c < '0' || c > '9') return false;
    p_rnValue = atoi(p_strLine.c_str());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    DeviceRoot& rRoot = fuzz_setup(DeviceRoot::Empty, nullptr);
    const std::string strSign(reinterpret_cast<const char*>(p_pData), p_nSize);
    rRoot.write(kSign, strSign);
    updateDebugLevel();

    const size_t nEnd = strSign.find('\n');
    int nLevel = 0;
    if (plainNumber(strSign.substr(0, nEnd), nLevel))
        fuzz_require(g_nDebugLevel == nLevel, "a plain first line is the level");
    if (nEnd == std::string::npos || nEnd + 1 == strSign.size())
        fuzz_require(!g_bEnAssert, "without a second line the abort switch is off");

    SNS_WARN("warn %d\n", g_nDebugLevel);
    SNS_ERR("err %s\n", "text");
    SNS_DBG("dbg %u\n", (unsigned)p_nSize);
    SNS_INFO_C(SNS_COLOR_MAGENTA, "info\n");
    SNS_PLAIN("plain %d\n", (int)g_bEnAssert);
    rRoot.remove(kSign);
    return 0;
}
