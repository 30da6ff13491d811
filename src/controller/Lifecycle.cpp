// Bringing the controller into service and releasing it: the parameter sets,
// their files, the map and the sensor thread.
#define SNS_UNIT "ISensorController.cpp"

#include <string.h>
#include <unistd.h>

#include "GThread.h"
#include "ISensorController.h"
#include "SensorFile.h"
#include "diag/SensorReport.h"
#include "persist/SchemeFiles.h"
#include "sensor.h"

namespace {

// The factory list the style yields never holds more pairs than this.
const u32 kFctCapacity = 100;
// More schemes than this are a broken detail text ("max_scheme"), not a camera.
const u32 kMaxSchemes = 64;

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

}  // namespace

bool ISensorController::init(const ModuleConfigure& p_objModuleConfigure) {
    // A second init would lose the running sets and the configuration's texts.
    if (!SNS_CHECK(nullptr == m_ppUserKeyVal, "NULL == m_ppUserKeyVal",
                   "already initialised, uinit first\n"))
        return false;
    setFlag(initing_flag);
    clearFlag(inited_flag);
    initSysConf(p_objModuleConfigure, &g_stSysConf);
    if (!SNS_CHECK(g_stSysConf.nSchemeSum <= kMaxSchemes, "g_stSysConf.nSchemeSum <= 64",
                   "nSchemeSum(%u), kept to 64\n", g_stSysConf.nSchemeSum))
        g_stSysConf.nSchemeSum = kMaxSchemes;
    buildParameterSets();
    SNS_DBG("m_nKeyValNum(%d)\n", m_nKeyValSum);
    SNS_CHECK(leadsWithSchemeKeys(m_pFctKeyVal, m_nKeyValSum),
              "leadsWithSchemeKeys(m_pFctKeyVal, m_nKeyValSum)",
              "the style's list must open with keys 8000 to 8004, m_nKeyValSum(%d)\n",
              m_nKeyValSum);

    u32 nVersion = 0;
    if (SNS_SUCCESS != getVersion(&nVersion) || nVersion != m_nVersion) {
        SNS_WARN(
            "check the sensor version,   local(%u) --> libsensordll.so(%u), source the cmd: rm -rf "
            "/mnt/mtd/code/config*/sensor*\n",
            nVersion, m_nVersion);
        removeSchemeFiles();
    }
    for (u32 i = 0; i < g_stSysConf.nSchemeSum; ++i) loadScheme((int)i);
    SNS_CHECK(SNS_SUCCESS == setVersion(m_nVersion), "SNS_SUCCESS == setVersion(m_nVersion)",
              "m_nVersion(%d)\n", m_nVersion);

    buildKeyCmdMap();
    sensorThread();
    SNS_CHECK(m_pSensorThread->start(), "m_pSensorThread->start()", "");
    setFlag(inited_flag);
    clearFlag(initing_flag);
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

void ISensorController::buildParameterSets() {
    u32 nSchemeSum = g_stSysConf.nSchemeSum;

    KeyVal* pFct = new KeyVal[kFctCapacity]();
    getFctData(g_stSysConf.szUIStyle ? g_stSysConf.szUIStyle : "", pFct, &m_nKeyValSum,
               kFctCapacity);
    if (m_nKeyValSum > kFctCapacity) m_nKeyValSum = kFctCapacity;

    // One block for every row; row i begins at pair i * m_nKeyValSum.
    KeyVal* pBlock = new KeyVal[(nSchemeSum + 1) * m_nKeyValSum]();
    m_ppUserKeyVal = new KeyVal*[nSchemeSum + 1];
    for (u32 i = 0; i <= nSchemeSum; ++i) m_ppUserKeyVal[i] = pBlock + i * m_nKeyValSum;

    memcpy(m_ppUserKeyVal[nSchemeSum], pFct, m_nKeyValSum * sizeof(KeyVal));
    delete[] pFct;
    m_pFctKeyVal = m_ppUserKeyVal[nSchemeSum];
    m_pstKeyValTmp = new KeyVal[m_nKeyValSum]();
}

void ISensorController::loadScheme(int p_nScheme) {
    KeyVal* pRow = m_ppUserKeyVal[p_nScheme];
    // A file that cannot be taken never leaves the row undefined.
    memcpy(pRow, m_pFctKeyVal, m_nKeyValSum * sizeof(KeyVal));
    char szPath[256];
    schemeFilePath(p_nScheme, szPath, sizeof(szPath));
    if (0 != access(szPath, F_OK)) writeFactoryFile(p_nScheme, szPath);
    if (!readSchemeFile(szPath, m_pstKeyValTmp)) {
        SNS_WARN("%s does not hold the layout of %d pairs, rebuilt from the factory set\n", szPath,
                 m_nKeyValSum);
        writeFactoryFile(p_nScheme, szPath);
        if (!readSchemeFile(szPath, m_pstKeyValTmp)) return;
    }
    memcpy(pRow, m_pstKeyValTmp, m_nKeyValSum * sizeof(KeyVal));
}

void ISensorController::writeFactoryFile(int p_nScheme, char* p_szPath) {
    if (0 != p_nScheme) {
        keyValToFile(p_szPath, m_pFctKeyVal, m_nKeyValSum);
        return;
    }
    // Scheme 0 starts enabled; the factory row is left disabled for every later file.
    setKeyValToCache(g_stSysConf.nSchemeSum, KEY_SCHEME_ENABLE, 1, true);
    keyValToFile(p_szPath, m_pFctKeyVal, m_nKeyValSum);
    setKeyValToCache(g_stSysConf.nSchemeSum, KEY_SCHEME_ENABLE, 0, true);
}

bool ISensorController::readSchemeFile(char* p_szPath, KeyVal* p_pScratch) {
    // The reader makes its own reports of a missing or short file.
    keyValFromFile(p_szPath, p_pScratch, m_nKeyValSum);
    // Records are read by place: only a file of exactly the factory keys, in order, is ours.
    if (getFileLen(p_szPath) != (INT64)(sizeof(KeyVal) * m_nKeyValSum)) return false;
    for (u32 i = 0; i < m_nKeyValSum; ++i)
        if (p_pScratch[i].key != m_pFctKeyVal[i].key) return false;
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
