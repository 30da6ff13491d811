// init's steps on the scheme files, as the boot plan gives them: the version
// check and the reading of every scheme file into its row.
#define SNS_UNIT "ISensorController.cpp"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "ISensorController.h"
#include "SensorFile.h"
#include "controller/BootPlan.h"
#include "controller/ControllerOps.h"
#include "diag/DevicePath.h"
#include "diag/SensorReport.h"
#include "persist/SchemeFiles.h"
#include "persist/SchemeRead.h"
#include "persist/VersionState.h"
#include "sensor.h"

// Brings the scheme files and their rows in memory into step at start. checkVersion compares the
// stored version with the module's and may remove the scheme files, so it has to run before
// loadSchemes reads them. For each scheme, the file is read into its row, the boot plan turns the
// outcome into a step, and that step decides whether to report, to keep the file or to write it
// anew from the factory set.
void ControllerOps::checkVersion(Ctrl& c, const SnsSite& p_stSite, const BootPlan& p_stPlan) {
    // The reports name the module's version as the member that holds it.
    const u32 m_nVersion = c.m_nVersion;
    u32 nVersion = 0;
    const VersionState eState = findVersion(m_nVersion, g_stSysConf.nSchemeSum, nVersion);
    const VersionStep eStep = p_stPlan.versionStep(eState);
    if (VersionStep::Keep == eStep) return;
    const bool bVersion = VersionState::Other == eState;
    if (VersionStep::KeepSchemes == eStep) {
        SNS_ASSERT_AT(p_stSite, bVersion,
                      "%s does not hold a version%s: the saved schemes are kept and the version is "
                      "written again\n",
                      VERSION_FILE_PATH,
                      VersionState::NotAVersion == eState ? " (four bytes no module writes)" : "");
        // An empty folder in its place would refuse every later version write.
        rmdir(sns_path(VERSION_FILE_PATH).c_str());
        // The early return is what spares the scheme files. rmdir fails on a regular file or on a
        // folder with content, so only an empty folder goes.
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
            VERSION_FILE_PATH, nVersion, m_nVersion, SCHEME_FILES_RM_CMD);
    removeSchemeFiles();
}

bool ControllerOps::loadSchemes(Ctrl& c, const SnsSite& p_stSite, const BootPlan& p_stPlan) {
    bool bWhole = true;
    // loadScheme stands left of && so that it runs for every scheme: if scheme 0 fails, scheme 1
    // is still loaded and the result stays false.
    for (u32 i = 0; i < g_stSysConf.nSchemeSum; ++i)
        bWhole = loadScheme(c, p_stSite, p_stPlan, (int)i) && bWhole;
    return bWhole;
}

bool ControllerOps::loadScheme(Ctrl& c, const SnsSite& p_stSite, const BootPlan& p_stPlan,
                               int p_nScheme) {
    KeyVal* pRow = c.m_ppUserKeyVal[p_nScheme];
    char szPath[256];
    SchemeFit stFit = {};
    const SchemeStep eStep = p_stPlan.schemeStep(readSchemeFile(
        p_nScheme, c.m_pFctKeyVal, c.m_nKeyValSum, pRow, szPath, sizeof(szPath), stFit));
    if (SchemeStep::KeepUnread == eStep)
        SNS_ASSERT_AT(p_stSite, !stFit.bUnreadable,
                      "%s cannot be read: kept as it is, scheme %d starts from the factory set\n",
                      szPath, p_nScheme);
    if (SchemeStep::Rebuild == eStep)
        reportSchemeFit(p_stSite, szPath, stFit, c.m_pFctKeyVal, c.m_nKeyValSum,
                        "no key of the layout: rebuilt from the factory set");
    if (SchemeStep::KeepReported == eStep) {
        // Kept as it is: the next flush of the scheme writes the row whole.
        char szOutcome[96];
        snprintf(szOutcome, sizeof(szOutcome),
                 "the other keys from the factory set; kept until scheme %d is flushed", p_nScheme);
        reportSchemeFit(p_stSite, szPath, stFit, c.m_pFctKeyVal, c.m_nKeyValSum, szOutcome);
    }
    const bool bWrites = SchemeStep::Write == eStep || SchemeStep::Rebuild == eStep;
    // For a step that writes nothing the second argument is false, and leavesWhole has only the
    // step to go by.
    return BootPlan::leavesWhole(eStep, bWrites && writeAndLoad(c, p_nScheme, szPath, pRow));
}

// Reading the new file back gives the row what the file holds, for scheme 0 the enable key at 1,
// although the factory row is back at 0 by then. If the write fails, the row stays as
// readSchemeFile left it.
bool ControllerOps::writeAndLoad(Ctrl& c, int p_nScheme, char* p_szPath, KeyVal* p_pRow) {
    if (!writeFactoryFile(c, p_nScheme, p_szPath)) return false;
    readSchemeByLayout(p_szPath, c.m_pFctKeyVal, c.m_nKeyValSum, p_pRow);
    return true;
}

bool ControllerOps::writeFactoryFile(Ctrl& c, int p_nScheme, char* p_szPath) {
    if (0 != p_nScheme)
        return SNS_SUCCESS == keyValToFile(p_szPath, c.m_pFctKeyVal, c.m_nKeyValSum);
    // Scheme 0 starts enabled; the factory row is left disabled for every later file.
    c.setKeyValToCache(g_stSysConf.nSchemeSum, KEY_SCHEME_ENABLE, 1, true);
    // The result is held until the enable key is set back to 0, so that a failed write does not
    // leave the factory row enabled for the files of later schemes.
    const bool bWritten = SNS_SUCCESS == keyValToFile(p_szPath, c.m_pFctKeyVal, c.m_nKeyValSum);
    c.setKeyValToCache(g_stSysConf.nSchemeSum, KEY_SCHEME_ENABLE, 0, true);
    return bWritten;
}
