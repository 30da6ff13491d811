#include "CameraRows.h"

#include "ISensorController.h"
#include "SensorKeyVal.h"
#include "sensor.h"

namespace sensorctl::presets {

// The first pair wins if a key occurs twice.
std::optional<uint32_t> valueOf(const Row& p_vecRow, uint32_t p_nKey) {
    for (const KeyVal& stPair : p_vecRow)
        if (stPair.key == p_nKey) return stPair.value;
    return {};
}

uint32_t schemeSum() { return g_stSysConf.nSchemeSum; }

SchemeHold::SchemeHold(ISensorController& p_objCtrl) : m_objCtrl(p_objCtrl) {
    m_objCtrl.getParamMode(m_nMode);
    m_objCtrl.getParamScheme(m_nScheme);
    // The sensor thread must not switch away while the rows are walked.
    m_objCtrl.setParamMode(0);
}

SchemeHold::~SchemeHold() {
    int nNow = -1;
    m_objCtrl.getParamScheme(nNow);
    // The scheme goes back before the mode, while mode 0 is still set. A negative m_nScheme is not
    // restored.
    if (m_nScheme >= 0 && nNow != m_nScheme) m_objCtrl.setParamScheme(m_nScheme);
    m_objCtrl.setParamMode(m_nMode);
}

Row SchemeHold::row(int p_nScheme) {
    int nNow = -1;
    m_objCtrl.getParamScheme(nNow);
    if (nNow != p_nScheme) m_objCtrl.setParamScheme(p_nScheme);
    std::string strPairs;
    m_objCtrl.getAllParameters(strPairs);
    // Each pair "(k,v)" of the list takes five bytes at least.
    Row vecRow(strPairs.size() / 5 + 1);
    u32 nCount = 0;
    keyval_str2st(strPairs.c_str(), vecRow.data(), &nCount, (u32)vecRow.size());
    // Cuts off unused slots: "(1,2),(3,4)" has 11 bytes and gets 3 slots, of which 2 stay.
    vecRow.resize(nCount);
    return vecRow;
}

}  // namespace sensorctl::presets
