// Taking the parameters back: the factory reset and the return to the saved scheme.
#define SNS_UNIT "ISensorController.cpp"

#include <string.h>

#include <string>
#include <vector>

#include "ISensorController.h"
#include "controller/ControllerCore.h"
#include "controller/ControllerOps.h"
#include "ModuleConfigureParser.h"
#include "persist/SchemeRead.h"
#include "SensorFile.h"
#include "SystemInfoParser.h"
#include "TXMutex.h"
#include "diag/DevicePath.h"
#include "controller/HostCall.h"
#include "diag/SensorReport.h"
#include "persist/SchemeFiles.h"
#include "sensor.h"

namespace {

std::string fieldText(const char* p_szField, size_t p_nSize) {
    return std::string(p_szField, strnlen(p_szField, p_nSize));
}

// The configuration a reset starts again with. At a high debug level it is read
// afresh from the device, so an operator can change it without a restart.
ModuleConfigure resetConfiguration() {
    ModuleConfigure objConf;
    // The level as the last report read it; reports on other threads store it meanwhile.
    if (__atomic_load_n(&g_nDebugLevel, __ATOMIC_RELAXED) > 5) {
        MachineInfo objMachine;
        SystemInfoParser::parseMachineInfo(
            sns_path("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), objMachine);
        std::vector<ModuleConfigure> vecModules;
        ModuleConfigureParser::parse(sns_path("/hd1/moduleConfig/moduleConfig.xml").c_str(),
                                     objMachine.getHardwareModel(), objMachine.getHardwareCode(),
                                     vecModules);
        if (!vecModules.empty()) {
            objConf.setModuleId(vecModules[0].getModuleId());
            objConf.setParameters(vecModules[0].getParameters());
            objConf.setDetail(vecModules[0].getDetail());
            return objConf;
        }
        SNS_WARN("no module for hardware (%s, %s) in moduleConfig.xml, reset with the kept one\n",
                 objMachine.getHardwareModel().c_str(), objMachine.getHardwareCode().c_str());
    }
    const ModuleConfig& stKept = g_stSysConf.moduleConfig;
    objConf.setModuleId(stKept.nModuleId);
    objConf.setParameters(fieldText(stKept.szParameters, sizeof(stKept.szParameters)));
    objConf.setDetail(fieldText(stKept.szDetail, sizeof(stKept.szDetail)));
    return objConf;
}

}  // namespace

bool ISensorController::resetParameters() {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    SNS_DBG("resetting\n");
    // Before init and after uinit there is nothing to reset, and no reset may start the controller.
    if (!SNS_ASSERT(nullptr != m_ppUserKeyVal, "no parameter sets before init or after uinit\n"))
        return false;
    // Without the mark a power cut inside the removal would leave some schemes reset.
    if (!SNS_ASSERT(writeResetMark(), "%s: nothing reset\n", SCHEME_FILES_RESET_MARK)) return false;
    setFlagBits(m_nFlags, resetting_flag);
    switch_to((int)g_stSysConf.nSchemeSum);
    // init removes what is left, and keeps the mark while anything is.
    SNS_ASSERT(0 == removeSchemeFiles(), "%s: %s\n", SCHEME_FILES_RESET_MARK, SCHEME_FILES_RM_CMD);
    uinit();
    init(resetConfiguration());
    // The ISP holds the factory values, and the new scheme 0 was made from them.
    m_nCurScheme = 0;
    clearFlagBits(m_nFlags, resetting_flag);
    // init takes the mark away once every factory file is in place.
    return SNS_ASSERT(!resetMarkPresent(),
                      "%s: the factory files are not all in place, the next start finishes the "
                      "reset\n",
                      SCHEME_FILES_RESET_MARK);
}

bool ISensorController::resetToLastParameters() {
    SNS_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    SNS_DBG("\n");
    // Read under the lock: the sensor thread changes the scheme under it.
    TXMutexManager objGuard(ops::hostMutex(*this), __FILE__, __LINE__);
    if ((u32)m_nCurScheme >= g_stSysConf.nSchemeSum || !ops::schemeRow(*this, m_nCurScheme))
        return true;
    char szPath[256];
    schemeFilePath(m_nCurScheme, szPath, sizeof(szPath));
    setFlagBits(m_nFlags, restoring_flag);
    // The saved scheme as the next start would read it.
    const SchemeFit stFit = readSchemeByLayout(szPath, m_pFctKeyVal, m_nKeyValSum, m_pstKeyValTmp);
    const bool bNoKey = !stFit.bUnreadable && 0 == stFit.nTaken && 0 != m_nKeyValSum;
    const bool bUnread = stFit.bUnreadable && 0 != m_nKeyValSum;
    if (bUnread)
        SNS_WARN("%s holds no key of the layout of %d pairs, nothing restored\n", szPath,
                 m_nKeyValSum);
    else if (bNoKey || !stFit.bExact)
        reportSchemeFit(SNS_SITE, szPath, stFit, m_pFctKeyVal, m_nKeyValSum,
                        bNoKey ? "no key of the layout: nothing restored"
                               : "the other keys from the factory set");
    const bool bRestored =
        !bNoKey && !bUnread && 0 == setParameters(m_pstKeyValTmp, m_nKeyValSum, true);
    clearFlagBits(m_nFlags, restoring_flag);
    return bRestored;
}
