// The texts the host's user interface draws its image-settings page from.
#define SNS_UNIT "ISensorController.cpp"

#include <pthread.h>

#include "ISensorController.h"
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

// A plain mutex, set up before any call: no one-time guard, nothing to run
// at exit and no exception to throw.
class StyleLock {
  public:
    explicit StyleLock(pthread_mutex_t& p_stMutex) : m_stMutex(p_stMutex) {
        pthread_mutex_lock(&m_stMutex);
    }
    ~StyleLock() { pthread_mutex_unlock(&m_stMutex); }
    StyleLock(const StyleLock&) = delete;
    StyleLock& operator=(const StyleLock&) = delete;

  private:
    pthread_mutex_t& m_stMutex;
};

}  // namespace

std::string ISensorController::getUIStyleFile() {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return "";
    if (!g_stSysConf.szUIStyle) {
        SNS_WARN("no UI style loaded, empty style\n");
        return std::string();
    }
    // One text shared by every controller; as each controller has a lock of
    // its own, the text needs one too.
    static pthread_mutex_t s_stStyleMutex = PTHREAD_MUTEX_INITIALIZER;
    static std::string s_strDnaStyle;
    StyleLock objStyleLock(s_stStyleMutex);
    getDnaStyle(g_stSysConf.szUIStyle, s_strDnaStyle);
    SNS_INFO("%s\n", s_strDnaStyle.c_str());
    return s_strDnaStyle;
}

std::string ISensorController::getUILanguageFile(int p_nLanguageId) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return "";
    SNS_DBG("LanguageId(%d)\n", p_nLanguageId);
    const UILanguage* pstLanguage = findLanguage(p_nLanguageId);
    return textOf(pstLanguage ? pstLanguage->szUILanguage : nullptr);
}

std::string ISensorController::getUICommonFile(int p_nLanguageId) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return "";
    SNS_DBG("LanguageId(%d)\n", p_nLanguageId);
    const UILanguage* pstLanguage = findLanguage(p_nLanguageId);
    return textOf(pstLanguage ? pstLanguage->szUICommon : nullptr);
}
