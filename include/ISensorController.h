// The sensor-control module's one object, created by the host.
#ifndef ISENSORCONTROLLER_H
#define ISENSORCONTROLLER_H

#include <atomic>
#include <string>
#include <vector>

#include "SensorExport.h"
#include "SensorFlushResult.h"
#include "SensorTypes.h"
#include "TXMutex.h"

class GThread;
class KeyIndex;
class ModuleConfigure;
class VideoStreamModule;
class ISensorController;

// A handler carries one key's value to the ISP: (command, option, value).
typedef int (ISensorController::*SensorCmdFunc)(u32 p_nKey, u32 p_nDir, void* p_pVal);

struct keycmd {
    u32 key;
    u32 ia_cmd;
    SensorCmdFunc func;
    char key_name[32];
    char func_name[64];
};

#define KEY_CMD_MAP_ROWS 85

// The key-command map: src/controller/KeyCmdMap.cpp.
extern SENSOR_API keycmd* g_pKeyCmdMap;
extern SENSOR_API u32 g_nKeyCmdNum;

// Keys the controller itself names.
enum SensorKey : u32 {
    KEY_EXPOSE_MODE = 16,
    KEY_IRIS_UP = 17,
    KEY_IRIS_DOWN = 18,
    KEY_DTN_THR = 145,
    KEY_NTD_THR = 146,
    KEY_DTN_H = 149,
    KEY_DTN_M = 150,
    KEY_NTD_H = 151,
    KEY_NTD_M = 152,
    KEY_AUTO_FOCUS_MODE = 1536,
    KEY_MF_POSITION = 1552,
    KEY_FOCUS_NEAR = 1553,
    KEY_FOCUS_FAR = 1554,
    KEY_MZ_POSITION = 1568,
    KEY_ZOOM_IN = 1569,
    KEY_ZOOM_OUT = 1570,
    KEY_MIRROR = 2384,
    KEY_BEAWAY = 2385,
    KEY_SCHEME_ENABLE = 8000,
    KEY_SCHEME_START_HOUR = 8001,
    KEY_SCHEME_START_MIN = 8002,
    KEY_SCHEME_END_HOUR = 8003,
    KEY_SCHEME_END_MIN = 8004,
};

// Each group of members below names the file of src/controller/ that holds it.
class ISensorController {
  public:
    // Bits of m_nFlags; the controller keeps one more of its own (ControllerOps.h).
    enum : u32 {
        initing_flag = 1u << 0,
        inited_flag = 1u << 2,
        resetting_flag = 1u << 3,
        restoring_flag = 1u << 4,
        switching_flag = 1u << 5,
    };

    // ControllerCore.cpp, with the status and video members below.
    SENSOR_API ISensorController();
    SENSOR_API ~ISensorController();
    ISensorController(const ISensorController&) = delete;
    ISensorController& operator=(const ISensorController&) = delete;

    // Lifecycle.cpp.
    SENSOR_API bool init(const ModuleConfigure& p_objModuleConfigure);
    SENSOR_API void uinit();

    SENSOR_API int getSensorType();
    SENSOR_API int getSensorStatus();
    SENSOR_API void printDebugMsg();
    // The module's notifications run on the thread that changed the setting
    // (a host thread or the sensor thread) while it holds the controller lock,
    // which is not recursive: a notification must not call back into the
    // controller. Such a call is refused with a failed check and its failure
    // value. Null detaches.
    SENSOR_API void setVideoStreamModule(const VideoStreamModule* p_pVideoStreamModule);
    SENSOR_API int notifyToVideo(int p_nKey, int p_nValue);

    // ISP queries: IspHandlers.cpp; getDNMode in DayNightHandlers.cpp.
    SENSOR_API bool getCmdExecStatus(int p_nCmd, int& p_nStatus);
    SENSOR_API bool getCameraVerInf(std::string& p_strVersion);
    SENSOR_API bool getDNMode(int& p_nMode);

    // Lens and PTZ: Lens.cpp.
    SENSOR_API bool getFocusMode(int& p_nMode);
    SENSOR_API bool setFocusMode(int p_nMode);
    SENSOR_API bool getFocusValue(int& p_nPos);
    SENSOR_API bool setFocusValue(int p_nPos);
    SENSOR_API bool setZoomValue(int p_nPos);
    SENSOR_API bool getZoomValue(int& p_nPos, int& p_nRatio);
    SENSOR_API bool setPTZRunState(int p_nState);
    SENSOR_API bool zoomIn();
    SENSOR_API bool zoomOut();
    SENSOR_API bool irisUp();
    SENSOR_API bool irisDown();
    SENSOR_API bool focusNear();
    SENSOR_API bool focusFar();

    // Single keys: SingleKey.cpp.
    SENSOR_API int setParameter(int p_nKey, int p_nVal, bool p_bCache);
    SENSOR_API bool getParameter(int p_nKey, int& p_nVal);
    SENSOR_API int restore(int p_nKey);
    SENSOR_API bool restoreAeMode();
    SENSOR_API bool getMirrorValue(int& p_nVal);
    // 0 written, a SensorFlushResult for a window that stops it, else the writer's result.
    SENSOR_API int flush();

    // Mode and scheme: ModeScheme.cpp.
    SENSOR_API bool getParamMode(int& p_nMode);
    SENSOR_API bool setParamMode(int p_nMode);
    SENSOR_API bool getParamScheme(int& p_nScheme);
    SENSOR_API bool setParamScheme(int p_nScheme);

    // Resets: Resets.cpp.
    SENSOR_API bool resetParameters();
    SENSOR_API bool resetToLastParameters();

    // Text API: TextApi.cpp.
    SENSOR_API int setParameters(const std::string& p_strParameters, bool p_bCache);
    SENSOR_API bool getParameters(const std::string& p_strIds, std::string& p_strOut);
    SENSOR_API bool getAllParameters(std::string& p_strOut);
    SENSOR_API bool parseSensorParameter(const std::string& p_strIds,
                                         std::vector<std::string>& p_vecParts);

    // UI files: UiFiles.cpp.
    SENSOR_API std::string getUIStyleFile();
    SENSOR_API std::string getUILanguageFile(int p_nLanguageId);
    SENSOR_API std::string getUICommonFile(int p_nLanguageId);

    // Internal operations, exported for the host's diagnostics: the map in
    // KeyCmdMap.cpp, the parameters and the value cache in ParamApply.cpp,
    // the scheme switch and the sensor thread in SchemeEngine.cpp.
    SENSOR_API int findFromKeyCmdMap(const keycmd* p_pKeyCmdMap, u32 p_nKey, keycmd& p_stKeyCmd);
    SENSOR_API int buildKeyCmdMap();
    SENSOR_API void releaseKeyCmdMap();
    SENSOR_API int setParameters(KeyVal* p_pKeyval, u32 p_nNum, bool p_bCache);
    SENSOR_API int setKeyValToCache(u32 p_nScheme, u32 p_nKey, u32 p_nVal, bool p_bFct);
    SENSOR_API int getKeyValFromCache(u32 p_nScheme, u32 p_nKey, u32& p_nVal);
    SENSOR_API bool isKeyValNewest(const KeyVal& p_stKeyVal);
    SENSOR_API int judgeCurScheme(int& p_nScheme);
    SENSOR_API int switch_to(int p_nScheme);
    SENSOR_API int sensorThread();
    SENSOR_API int paramCheck();

    // Handlers: (ISP command, option, pointer to the 32-bit value). doIaCmd and
    // doIaCmd_User in IspHandlers.cpp, doMirror to doImageAdjust in
    // VideoHandlers.cpp, the day/night ones in DayNightHandlers.cpp.
    SENSOR_API int doIaCmd(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doIaCmd_User(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doMirror(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doBeaway(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doDIS(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doHwdr(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doImageAdjust(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doDNTime(u32 p_nKey, u32 p_nDir, void* p_pVal);
    SENSOR_API int doDNThr(u32 p_nKey, u32 p_nDir, void* p_pVal);

  private:
    // The controller's own operations: src/controller/ControllerOps.h.
    friend struct ControllerOps;

    TXMutex m_objMutex;
    GThread* m_pSensorThread;
    int m_nLastScheme;
    int m_nCurScheme;
    int m_nParamMode;
    KeyVal** m_ppUserKeyVal;
    KeyVal* m_pstKeyValTmp;
    KeyVal* m_pFctKeyVal;
    u32 m_nKeyValSum;
    keycmd* m_pKeyCmdMap;
    KeyIndex* m_pKeyIndex;
    u32 m_nVersion;
    // Attached by a host thread while the sensor thread's switches notify it.
    std::atomic<const VideoStreamModule*> m_pVideoStreamModule;
    // Read by the sensor thread while host threads change it.
    std::atomic<u32> m_nFlags;
    // Set while a turn waits for the lock; host operations hold back meanwhile.
    std::atomic<bool> m_bTurnWaiting;
};

#endif
