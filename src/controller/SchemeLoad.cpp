// init's part in keeping saved schemes: the version check and the reading of
// every scheme file into its row.
#define SNS_UNIT "ISensorController.cpp"

#include <string.h>
#include <unistd.h>

#include <string>

#include "ISensorController.h"
#include "persist/SchemeFiles.h"
#include "SchemeRead.h"
#include "SensorFile.h"
#include "diag/DevicePath.h"
#include "diag/SensorReport.h"
#include "sensor.h"

namespace {

const char* const kVersionFile = "/mnt/mtd/code/config_file/snsversion.cfg";
const u32 kMaxLayoutVersion = 0xFFFF;

bool anySchemeFile(u32 p_nSchemeSum) {
    char szPath[256];
    for (u32 i = 0; i < p_nSchemeSum; ++i)
        if (schemeFilePath((int)i, szPath, sizeof(szPath)) && 0 == access(szPath, F_OK))
            return true;
    return false;
}

}  // namespace

void ISensorController::checkVersion(const SnsSite& p_stSite) {
    u32 nVersion = 0;
    const bool bRead = SNS_SUCCESS == getVersion(&nVersion);
    if (bRead && nVersion == m_nVersion) return;
    const std::string strVersionFile = sns_path(kVersionFile);
    const bool bFirstStart = !bRead && 0 != access(strVersionFile.c_str(), F_OK) &&
                             !anySchemeFile(g_stSysConf.nSchemeSum);
    // Layout versions count up from 1; four bytes beyond any of them are damage, not a layout.
    const bool bVersion = bRead && 0 < nVersion && nVersion <= kMaxLayoutVersion;
    if (!bVersion && !bFirstStart) {
        // A damaged version file says nothing about the layout; the files say it themselves.
        SNS_ASSERT_AT(p_stSite, bVersion,
                      "%s does not hold a version%s: the saved schemes are kept and the version is "
                      "written again\n",
                      kVersionFile, bRead ? " (four bytes no module writes)" : "");
        // An empty folder in its place would refuse every later version write.
        rmdir(strVersionFile.c_str());
        return;
    }
    SNS_WARN_AT(
        p_stSite,
        "check the sensor version,   local(%u) --> libsensordll.so(%u), source the cmd: rm -rf "
        "/mnt/mtd/code/config*/sensor*\n",
        nVersion, m_nVersion);
    if (bVersion)
        SNS_ASSERT_AT(
            p_stSite, nVersion == m_nVersion,
            "%s names layout %u, this module writes %u: every scheme file is removed (%s)\n",
            kVersionFile, nVersion, m_nVersion, SCHEME_FILES_RM_CMD);
    removeSchemeFiles();
}

bool ISensorController::loadSchemes(const SnsSite& p_stSite, bool p_bWrite) {
    bool bWhole = true;
    for (u32 i = 0; i < g_stSysConf.nSchemeSum; ++i)
        bWhole = loadScheme(p_stSite, (int)i, p_bWrite) && bWhole;
    return bWhole;
}

bool ISensorController::loadScheme(const SnsSite& p_stSite, int p_nScheme, bool p_bWrite) {
    KeyVal* pRow = m_ppUserKeyVal[p_nScheme];
    char szPath[256];
    if (!schemeFilePath(p_nScheme, szPath, sizeof(szPath))) {
        memcpy(pRow, m_pFctKeyVal, m_nKeyValSum * sizeof(KeyVal));
        return false;
    }
    if (0 != access(szPath, F_OK)) {
        memcpy(pRow, m_pFctKeyVal, m_nKeyValSum * sizeof(KeyVal));
        if (!p_bWrite) return false;
        return writeAndLoad(p_nScheme, szPath, pRow);
    }
    const SchemeFit stFit = readSchemeByLayout(szPath, m_pFctKeyVal, m_nKeyValSum, pRow);
    if (stFit.bExact) return true;
    if (stFit.bUnreadable) {
        // A file that may hold the user's values is never rebuilt on a failed read.
        SNS_ASSERT_AT(p_stSite, !stFit.bUnreadable,
                      "%s cannot be read: kept as it is, scheme %d starts from the factory set\n",
                      szPath, p_nScheme);
        return false;
    }
    if (0 == stFit.nTaken) {
        // Nothing in it belongs to this layout: it counts as missing.
        if (!p_bWrite) return false;
        if (0 == stFit.nRecords)
            SNS_WARN_AT(p_stSite, "%s holds no record, rebuilt from the factory set\n", szPath);
        else
            SNS_ASSERT_AT(p_stSite, 0 < stFit.nTaken,
                          "%s: none of its %u records has a key of the layout of %u pairs, rebuilt "
                          "from the factory set\n",
                          szPath, stFit.nRecords, m_nKeyValSum);
        return writeAndLoad(p_nScheme, szPath, pRow);
    }
    // Kept as it is: the next flush of the scheme writes the row whole.
    if (0 == stFit.nDropped)
        SNS_WARN_AT(p_stSite,
                    "%s: %u records, %u of the %u keys of the layout taken, the others from the "
                    "factory set; kept until scheme %d is flushed\n",
                    szPath, stFit.nRecords, stFit.nTaken, m_nKeyValSum, p_nScheme);
    else
        SNS_ASSERT_AT(p_stSite, 0 == stFit.nDropped,
                      "%s: %u records, %u of the %u keys of the layout taken, %u records of keys "
                      "the layout lacks or repeats are left out and go at the next flush of scheme "
                      "%d\n",
                      szPath, stFit.nRecords, stFit.nTaken, m_nKeyValSum, stFit.nDropped,
                      p_nScheme);
    return true;
}

bool ISensorController::writeAndLoad(int p_nScheme, char* p_szPath, KeyVal* p_pRow) {
    if (!writeFactoryFile(p_nScheme, p_szPath)) return false;
    readSchemeByLayout(p_szPath, m_pFctKeyVal, m_nKeyValSum, p_pRow);
    return true;
}

bool ISensorController::writeFactoryFile(int p_nScheme, char* p_szPath) {
    if (0 != p_nScheme) return SNS_SUCCESS == keyValToFile(p_szPath, m_pFctKeyVal, m_nKeyValSum);
    // Scheme 0 starts enabled; the factory row is left disabled for every later file.
    setKeyValToCache(g_stSysConf.nSchemeSum, KEY_SCHEME_ENABLE, 1, true);
    const bool bWritten = SNS_SUCCESS == keyValToFile(p_szPath, m_pFctKeyVal, m_nKeyValSum);
    setKeyValToCache(g_stSysConf.nSchemeSum, KEY_SCHEME_ENABLE, 0, true);
    return bWritten;
}
