// Bringing the controller into service and releasing it: the parameter sets,
// their files, the map and the sensor thread.
#define SNS_UNIT "ISensorController.cpp"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "GThread.h"
#include "ISensorController.h"
#include "SensorFile.h"
#include "SensorSchemeKeys.h"
#include "config/SysConfInit.h"
#include "controller/BootPlan.h"
#include "controller/ControllerCore.h"
#include "controller/ControllerOps.h"
#include "diag/SensorReport.h"
#include "persist/SchemeFiles.h"
#include "sensor.h"

namespace {

// The row table holds one pointer a row; its size is meant, not a record's.
const size_t kRowPointerSize = sizeof(KeyVal*);  // NOLINT(bugprone-sizeof-expression)

// The factory list the style yields never holds more pairs than this.
const u32 kFctCapacity = 100;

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

// The removal of a reset whose mark is set: within resetParameters the mark
// is its own and its removal may have failed part way; found at a start, a
// reset was cut short. True when no scheme file is left.
bool removeForReset(const SnsSite& p_stSite, bool p_bResetting) {
    SNS_ASSERT_AT(p_stSite, p_bResetting,
                  "%s: a factory reset was cut short, every scheme file is removed to finish "
                  "it (%s)\n",
                  SCHEME_FILES_RESET_MARK, SCHEME_FILES_RM_CMD);
    return SNS_ASSERT_AT(p_stSite, 0 == removeSchemeFiles(),
                         "%s: scheme files are left, the next start removes them (%s)\n",
                         SCHEME_FILES_RESET_MARK, SCHEME_FILES_RM_CMD);
}

}  // namespace

bool ISensorController::init(const ModuleConfigure& p_objModuleConfigure) {
    // A start's repeated reports, leftovers of many cuts above all, are folded
    // in the error log as a host call's are.
    SnsReportCall objReports;
    // A second init would lose the running sets and the configuration's texts.
    if (!SNS_ASSERT(nullptr == m_ppUserKeyVal, "already initialised, uinit first\n")) return false;
    setFlagBits(m_nFlags, initing_flag);
    clearFlagBits(m_nFlags, inited_flag);
    bool bStyleWhole = false;
    initSysConf(p_objModuleConfigure, &g_stSysConf, &bStyleWhole);
    if (!SNS_CHECK(ops::buildParameterSets(*this),
                   "(u64)(nSchemeSum + 1) * m_nKeyValSum rows can be allocated",
                   "nSchemeSum(%u) m_nKeyValSum(%u): started with no scheme\n",
                   g_stSysConf.nSchemeSum, m_nKeyValSum)) {
        g_stSysConf.nSchemeSum = 0;
        if (!ops::buildParameterSets(*this)) m_nKeyValSum = 0;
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

    // What cut writes left is no one's data, whatever this start can do.
    removeLeftoverTemporaries(SNS_SITE);
    const char* szMarkKind = "";
    const ResetMark eMark = resetMarkState(&szMarkKind);
    const BootPlan stPlan = planBoot({eMark, bLayout});
    if (stPlan.bWrites)
        clearFlagBits(m_nFlags, layout_unsure_flag);
    else
        setFlagBits(m_nFlags, layout_unsure_flag);
    if (stPlan.bDropMark) dropForeignResetMark(SNS_SITE, eMark, szMarkKind);
    const bool bRemoved =
        !stPlan.bFinishReset || removeForReset(SNS_SITE, ops::testFlag(*this, resetting_flag));
    // Only a start that may remove the schemes and write the version looks at it.
    if (stPlan.bWrites) ops::checkVersion(*this, SNS_SITE, stPlan);
    const bool bWhole = stPlan.bLoadFiles && ops::loadSchemes(*this, SNS_SITE, stPlan) && bRemoved;
    if (stPlan.bWrites)
        SNS_CHECK(SNS_SUCCESS == setVersion(m_nVersion), "SNS_SUCCESS == setVersion(m_nVersion)",
                  "m_nVersion(%d)\n", m_nVersion);
    if (stPlan.clearsMark(bWhole)) SNS_ASSERT(clearResetMark(), "%s\n", SCHEME_FILES_RESET_MARK);

    buildKeyCmdMap();
    sensorThread();
    SNS_CHECK(m_pSensorThread->start(), "m_pSensorThread->start()", "");
    setFlagBits(m_nFlags, inited_flag);
    clearFlagBits(m_nFlags, initing_flag);
    SNS_DBG("ISensorController::initSensor  success\n");
    return true;
}

void ISensorController::uinit() {
    SNS_CHECK(m_pSensorThread->stop(), "m_pSensorThread->stop()", "");
    // The configuration's texts exist only while an init's sets do; never release them twice.
    bool bBuilt = nullptr != m_ppUserKeyVal;
    ops::releaseParameterSets(*this);
    if (bBuilt) uinitSysConf(&g_stSysConf);
    m_nCurScheme = -1;
    m_nLastScheme = -1;
    m_nParamMode = 1;
}

bool ControllerOps::buildParameterSets(Ctrl& c) {
    u32 nSchemeSum = g_stSysConf.nSchemeSum;

    KeyVal* pFct = new KeyVal[kFctCapacity]();
    getFctData(g_stSysConf.szUIStyle ? g_stSysConf.szUIStyle : "", pFct, &c.m_nKeyValSum,
               kFctCapacity);
    if (c.m_nKeyValSum > kFctCapacity) c.m_nKeyValSum = kFctCapacity;

    // Any count is taken as given, as long as its rows can be sized and had.
    const uint64_t nRows = (uint64_t)nSchemeSum + 1;
    const bool bSized =
        nRows <= UINT32_MAX && nRows <= SIZE_MAX / kRowPointerSize &&
        nRows * c.m_nKeyValSum <= SIZE_MAX / sizeof(KeyVal) &&
        nRows * (c.m_nKeyValSum * sizeof(KeyVal) + kRowPointerSize) <= memoryBytes();
    // One block for every row; row i begins at pair i * m_nKeyValSum. A layout
    // without pairs still gets a block, as a new[] of none did; calloc, not a
    // nothrow new[], spares the library two imports.
    const size_t nPairs = (size_t)(nRows * c.m_nKeyValSum);
    KeyVal* pBlock =
        bSized ? static_cast<KeyVal*>(calloc(nPairs ? nPairs : 1, sizeof(KeyVal))) : nullptr;
    c.m_ppUserKeyVal =
        pBlock ? static_cast<KeyVal**>(calloc((size_t)nRows, kRowPointerSize)) : nullptr;
    if (!c.m_ppUserKeyVal) {
        free(pBlock);
        delete[] pFct;
        return false;
    }
    for (uint64_t i = 0; i < nRows; ++i) c.m_ppUserKeyVal[i] = pBlock + i * c.m_nKeyValSum;

    memcpy(c.m_ppUserKeyVal[nSchemeSum], pFct, c.m_nKeyValSum * sizeof(KeyVal));
    delete[] pFct;
    c.m_pFctKeyVal = c.m_ppUserKeyVal[nSchemeSum];
    c.m_pstKeyValTmp = new KeyVal[c.m_nKeyValSum]();
    return true;
}

void ControllerOps::releaseParameterSets(Ctrl& c) {
    delete[] c.m_pstKeyValTmp;
    c.m_pstKeyValTmp = nullptr;
    c.releaseKeyCmdMap();
    g_pKeyCmdMap = nullptr;
    if (c.m_ppUserKeyVal) {
        free(c.m_ppUserKeyVal[0]);
        free(c.m_ppUserKeyVal);
    }
    c.m_ppUserKeyVal = nullptr;
    c.m_pFctKeyVal = nullptr;
    c.m_nKeyValSum = 0;
}
