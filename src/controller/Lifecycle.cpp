// Bringing the controller into service and releasing it: the parameter sets,
// their files, the map and the sensor thread.
#define SNS_UNIT "ISensorController.cpp"

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "GThread.h"
#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "SensorFile.h"
#include "diag/SensorReport.h"
#include "config/SysConfInit.h"
#include "persist/SchemeFiles.h"
#include "sensor.h"

namespace {

// The factory list the style yields never holds more pairs than this.
const u32 kFctCapacity = 100;

const u32 kSchemeKeys[] = {KEY_SCHEME_ENABLE, KEY_SCHEME_START_HOUR, KEY_SCHEME_START_MIN,
                           KEY_SCHEME_END_HOUR, KEY_SCHEME_END_MIN};
const u32 kSchemeKeyNum = sizeof(kSchemeKeys) / sizeof(kSchemeKeys[0]);

// The scheme engine reads the windows by place, so the factory list must open with them.
bool leadsWithSchemeKeys(const KeyVal* p_pRow, u32 p_nNum) {
    if (p_nNum < kSchemeKeyNum) return false;
    for (u32 i = 0; i < kSchemeKeyNum; ++i)
        if (p_pRow[i].key != kSchemeKeys[i]) return false;
    return true;
}

// More than the machine's memory is never had: an overcommitting kernel would
// grant it and end the host while the rows are cleared.
uint64_t memoryBytes() {
    const long nPages = sysconf(_SC_PHYS_PAGES);
    const long nPageSize = sysconf(_SC_PAGE_SIZE);
    if (nPages <= 0 || nPageSize <= 0) return UINT64_MAX;
    return (uint64_t)nPages * (uint64_t)nPageSize;
}

}  // namespace

bool ISensorController::init(const ModuleConfigure& p_objModuleConfigure) {
    // A second init would lose the running sets and the configuration's texts.
    if (!SNS_ASSERT(nullptr == m_ppUserKeyVal, "already initialised, uinit first\n")) return false;
    ops::setFlag(*this, initing_flag);
    ops::clearFlag(*this, inited_flag);
    bool bStyleWhole = false;
    initSysConf(p_objModuleConfigure, &g_stSysConf, &bStyleWhole);
    if (!SNS_CHECK(buildParameterSets(),
                   "(u64)(nSchemeSum + 1) * m_nKeyValSum rows can be allocated",
                   "nSchemeSum(%u) m_nKeyValSum(%u): started with no scheme\n",
                   g_stSysConf.nSchemeSum, m_nKeyValSum)) {
        g_stSysConf.nSchemeSum = 0;
        if (!buildParameterSets()) m_nKeyValSum = 0;
    }
    SNS_DBG("m_nKeyValNum(%d)\n", m_nKeyValSum);
    const bool bLeads = SNS_ASSERT(leadsWithSchemeKeys(m_pFctKeyVal, m_nKeyValSum),
                                   "the style's list must open with keys 8000 to 8004, "
                                   "m_nKeyValSum(%d)\n",
                                   m_nKeyValSum);
    // Saved schemes outlive a boot that could not read its style: its layout
    // would rebuild them from a wrong or empty factory set.
    const bool bLayout = bLeads && SNS_ASSERT(bStyleWhole,
                                              "the style or its rules were not read whole: no "
                                              "parameter file is written or removed this start\n");
    if (bLayout)
        ops::clearFlag(*this, layout_unsure_flag);
    else
        ops::setFlag(*this, layout_unsure_flag);

    const bool bResetPending = resetMarkPresent();
    // Within resetParameters the mark is its own; found at a start, a reset was cut short.
    if (bLayout && bResetPending && !ops::testFlag(*this, resetting_flag)) {
        SNS_ASSERT(!bResetPending,
                   "%s: a factory reset was cut short, every scheme file is removed to finish it "
                   "(%s)\n",
                   SCHEME_FILES_RESET_MARK, SCHEME_FILES_RM_CMD);
        removeSchemeFiles();
    }
    if (bLayout) checkVersion(SNS_SITE);
    // The files of a cut reset are no longer the user's, even where this start cannot finish it.
    const bool bWhole = !(bResetPending && !bLayout) && loadSchemes(SNS_SITE, bLayout);
    if (bLayout) {
        SNS_CHECK(SNS_SUCCESS == setVersion(m_nVersion), "SNS_SUCCESS == setVersion(m_nVersion)",
                  "m_nVersion(%d)\n", m_nVersion);
        // Until every factory file is in place, the next start finishes the reset.
        if (bResetPending && bWhole) SNS_ASSERT(clearResetMark(), "%s\n", SCHEME_FILES_RESET_MARK);
    }

    buildKeyCmdMap();
    sensorThread();
    SNS_CHECK(m_pSensorThread->start(), "m_pSensorThread->start()", "");
    ops::setFlag(*this, inited_flag);
    ops::clearFlag(*this, initing_flag);
    SNS_DBG("ISensorController::initSensor  success\n");
    return true;
}

void ISensorController::uinit() {
    SNS_CHECK(m_pSensorThread->stop(), "m_pSensorThread->stop()", "");
    // The configuration's texts exist only while an init's sets do; never release them twice.
    bool bBuilt = nullptr != m_ppUserKeyVal;
    releaseParameterSets();
    if (bBuilt) uinitSysConf(&g_stSysConf);
    m_nCurScheme = -1;
    m_nLastScheme = -1;
    m_nParamMode = 1;
}

bool ISensorController::buildParameterSets() {
    u32 nSchemeSum = g_stSysConf.nSchemeSum;

    KeyVal* pFct = new KeyVal[kFctCapacity]();
    getFctData(g_stSysConf.szUIStyle ? g_stSysConf.szUIStyle : "", pFct, &m_nKeyValSum,
               kFctCapacity);
    if (m_nKeyValSum > kFctCapacity) m_nKeyValSum = kFctCapacity;

    // Any count is taken as given, as long as its rows can be sized and had.
    const uint64_t nRows = (uint64_t)nSchemeSum + 1;
    const bool bSized = nRows <= UINT32_MAX && nRows <= SIZE_MAX / sizeof(KeyVal*) &&
                        nRows * m_nKeyValSum <= SIZE_MAX / sizeof(KeyVal) &&
                        nRows * (m_nKeyValSum * sizeof(KeyVal) + sizeof(KeyVal*)) <= memoryBytes();
    // One block for every row; row i begins at pair i * m_nKeyValSum.
    KeyVal* pBlock = bSized ? new (std::nothrow) KeyVal[nRows * m_nKeyValSum]() : nullptr;
    m_ppUserKeyVal = pBlock ? new (std::nothrow) KeyVal*[nRows] : nullptr;
    if (!m_ppUserKeyVal) {
        delete[] pBlock;
        delete[] pFct;
        return false;
    }
    for (uint64_t i = 0; i < nRows; ++i) m_ppUserKeyVal[i] = pBlock + i * m_nKeyValSum;

    memcpy(m_ppUserKeyVal[nSchemeSum], pFct, m_nKeyValSum * sizeof(KeyVal));
    delete[] pFct;
    m_pFctKeyVal = m_ppUserKeyVal[nSchemeSum];
    m_pstKeyValTmp = new KeyVal[m_nKeyValSum]();
    return true;
}

void ISensorController::releaseParameterSets() {
    delete[] m_pstKeyValTmp;
    m_pstKeyValTmp = nullptr;
    releaseKeyCmdMap();
    g_pKeyCmdMap = nullptr;
    if (m_ppUserKeyVal) {
        delete[] m_ppUserKeyVal[0];
        delete[] m_ppUserKeyVal;
    }
    m_ppUserKeyVal = nullptr;
    m_pFctKeyVal = nullptr;
    m_nKeyValSum = 0;
}
