// System configuration record, its start-up and release, and the debug level.
#ifndef SENSOR_H
#define SENSOR_H

#include "SensorExport.h"
#include "SensorTypes.h"

class ModuleConfigure;

#define DEVICE_TYPE_CAMERA 1
#define DEVICE_TYPE_DOME 4

#define MODULE_PARAMETERS_LEN 256
#define MODULE_DETAIL_LEN 512

struct ModuleConfig {
    int nModuleId;
    char szSpare1[32];
    char szSpare2[10];
    char szParameters[MODULE_PARAMETERS_LEN];
    char szDetail[MODULE_DETAIL_LEN];
};

struct UILanguage {
    int nLanguageId;
    char szSpare[32];
    char* szUILanguage;
    char* szUICommon;
};

struct SysConfig {
    ModuleConfig moduleConfig;
    u32 nSchemeSum;
    u32 nLanguageSum;
    UILanguage* pstLanguage;
    char* szUIStyle;
    int nDeviceType;
};

extern SENSOR_API SysConfig g_stSysConf;

SENSOR_API int initSysConf(const ModuleConfigure& p_objModuleConfigure, SysConfig* p_stSysConf);
SENSOR_API void uinitSysConf(SysConfig* p_stSysConf);

// Verbosity and abort switch, read from the debug sign file before every report.
extern SENSOR_API int g_nDebugLevel;
extern SENSOR_API bool g_bEnAssert;
SENSOR_API void updateDebugLevel();

#endif
