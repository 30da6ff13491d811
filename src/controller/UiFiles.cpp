// The texts the host's user interface draws its image-settings page from.
#define SNS_UNIT "ISensorController.cpp"

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "SensorFile.h"
#include "controller/HostCall.h"
#include "diag/SensorReport.h"
#include "sensor.h"

namespace {

// The record of the id, else the table's first; none in an empty table.
const UILanguage* findLanguage(int p_nLanguageId) {
    if (0 == g_stSysConf.nLanguageSum || !g_stSysConf.pstLanguage) {
        SNS_DBG("no UI language table, empty text\n");
        return nullptr;
    }
    for (u32 i = 0; i < g_stSysConf.nLanguageSum; ++i)
        if (g_stSysConf.pstLanguage[i].nLanguageId == p_nLanguageId)
            return &g_stSysConf.pstLanguage[i];
    return &g_stSysConf.pstLanguage[0];
}

std::string textOf(const char* p_szText) {
    return p_szText ? std::string(p_szText) : std::string();
}

}  // namespace

std::string ISensorController::getUIStyleFile() {
    // Each call prints into its own text, the one every path returns, so that
    // it is returned without a copy; controllers share nothing here.
    std::string strDnaStyle;
    SNS_HOST_CALL(objCall);
    if (objCall.refused()) return strDnaStyle;
    TXMutexManager objGuard(ops::hostMutex(*this), __FILE__, __LINE__);
    if (!g_stSysConf.szUIStyle) {
        SNS_WARN("no UI style loaded, empty style\n");
        return strDnaStyle;
    }
    getDnaStyle(g_stSysConf.szUIStyle, strDnaStyle);
    SNS_INFO("%s\n", strDnaStyle.c_str());
    return strDnaStyle;
}

std::string ISensorController::getUILanguageFile(int p_nLanguageId) {
    SNS_HOST_CALL(objCall);
    if (objCall.refused()) return "";
    TXMutexManager objGuard(ops::hostMutex(*this), __FILE__, __LINE__);
    SNS_DBG("LanguageId(%d)\n", p_nLanguageId);
    const UILanguage* pstLanguage = findLanguage(p_nLanguageId);
    return textOf(pstLanguage ? pstLanguage->szUILanguage : nullptr);
}

std::string ISensorController::getUICommonFile(int p_nLanguageId) {
    SNS_HOST_CALL(objCall);
    if (objCall.refused()) return "";
    TXMutexManager objGuard(ops::hostMutex(*this), __FILE__, __LINE__);
    SNS_DBG("LanguageId(%d)\n", p_nLanguageId);
    const UILanguage* pstLanguage = findLanguage(p_nLanguageId);
    return textOf(pstLanguage ? pstLanguage->szUICommon : nullptr);
}
