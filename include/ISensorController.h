// The sensor-control module's one object, created by the host.
#ifndef ISENSORCONTROLLER_H
#define ISENSORCONTROLLER_H

#include <atomic>
#include <string>
#include <vector>

#include "SensorTypes.h"
#include "TXMutex.h"

class GThread;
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

extern keycmd* g_pKeyCmdMap;
extern u32 g_nKeyCmdNum;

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

class ISensorController {
  public:
    // Bits of m_nFlags.
    enum : u32 {
        initing_flag = 1u << 0,
        inited_flag = 1u << 2,
        resetting_flag = 1u << 3,
        restoring_flag = 1u << 4,
        switching_flag = 1u << 5,
    };

    ISensorController();
    ~ISensorController();
    ISensorController(const ISensorController&) = delete;
    ISensorController& operator=(const ISensorController&) = delete;

    bool init(const ModuleConfigure& p_objModuleConfigure);
    void uinit();

    int getSensorType();
    int getSensorStatus();
    void printDebugMsg();
    // The module's notifications run on the thread that changed the setting
    // (a host thread or the sensor thread) while it holds the controller lock,
    // which is not recursive: a notification must not call back into the
    // controller. Such a call is refused with a failed check and its failure
    // value. Null detaches.
    void setVideoStreamModule(const VideoStreamModule* p_pVideoStreamModule);
    int notifyToVideo(int p_nKey, int p_nValue);

    // ISP queries.
    bool getCmdExecStatus(int p_nCmd, int& p_nStatus);
    bool getCameraVerInf(std::string& p_strVersion);
    bool getDNMode(int& p_nMode);

    // Lens and PTZ.
    bool getFocusMode(int& p_nMode);
    bool setFocusMode(int p_nMode);
    bool getFocusValue(int& p_nPos);
    bool setFocusValue(int p_nPos);
    bool setZoomValue(int p_nPos);
    bool getZoomValue(int& p_nPos, int& p_nRatio);
    bool setPTZRunState(int p_nState);
    bool zoomIn();
    bool zoomOut();
    bool irisUp();
    bool irisDown();
    bool focusNear();
    bool focusFar();

    // Single keys.
    int setParameter(int p_nKey, int p_nVal, bool p_bCache);
    bool getParameter(int p_nKey, int& p_nVal);
    int restore(int p_nKey);
    bool restoreAeMode();
    bool getMirrorValue(int& p_nVal);
    int flush();

    // Mode and scheme.
    bool getParamMode(int& p_nMode);
    bool setParamMode(int p_nMode);
    bool getParamScheme(int& p_nScheme);
    bool setParamScheme(int p_nScheme);

    // Resets.
    bool resetParameters();
    bool resetToLastParameters();

    // Text API.
    int setParameters(const std::string& p_strParameters, bool p_bCache);
    bool getParameters(const std::string& p_strIds, std::string& p_strOut);
    bool getAllParameters(std::string& p_strOut);
    bool parseSensorParameter(const std::string& p_strIds, std::vector<std::string>& p_vecParts);

    // UI files.
    std::string getUIStyleFile();
    std::string getUILanguageFile(int p_nLanguageId);
    std::string getUICommonFile(int p_nLanguageId);

    // Internal operations, exported for the host's diagnostics.
    int findFromKeyCmdMap(const keycmd* p_pKeyCmdMap, u32 p_nKey, keycmd& p_stKeyCmd);
    int buildKeyCmdMap();
    void releaseKeyCmdMap();
    int setParameters(KeyVal* p_pKeyval, u32 p_nNum, bool p_bCache);
    int setKeyValToCache(u32 p_nScheme, u32 p_nKey, u32 p_nVal, bool p_bFct);
    int getKeyValFromCache(u32 p_nScheme, u32 p_nKey, u32& p_nVal);
    bool isKeyValNewest(const KeyVal& p_stKeyVal);
    int judgeCurScheme(int& p_nScheme);
    int switch_to(int p_nScheme);
    int sensorThread();
    int paramCheck();

    // Handlers: (ISP command, option, pointer to the 32-bit value).
    int doIaCmd(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doIaCmd_User(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doMirror(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doBeaway(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doDIS(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doHwdr(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doImageAdjust(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doDNTime(u32 p_nKey, u32 p_nDir, void* p_pVal);
    int doDNThr(u32 p_nKey, u32 p_nDir, void* p_pVal);

  private:
    friend class ISensorControllerPeer;  // white-box access for the test suites

    bool testFlag(u32 p_nBits) const { return (m_nFlags.load() & p_nBits) != 0; }
    void setFlag(u32 p_nBits) { m_nFlags.fetch_or(p_nBits); }
    void clearFlag(u32 p_nBits) { m_nFlags.fetch_and(~p_nBits); }
    bool isBusy() const { return testFlag(resetting_flag | restoring_flag | switching_flag); }

    // The controller lock for a host operation, once a waiting turn has had it.
    TXMutex& hostMutex();
    // The sensor thread's turn takes the lock within one host operation; false,
    // without waiting, while a reset holds it.
    bool lockForTurn();
    // Row 0..nSchemeSum, or null when there is no such row (before init, after uinit).
    KeyVal* schemeRow(int p_nScheme) const;
    // Sleeps in half-second steps while a reset, restore or switch is running.
    void waitForQuiet();
    // init: the factory set and the rows built from it, then every scheme's file.
    void buildParameterSets();
    void loadScheme(int p_nScheme);
    void writeFactoryFile(int p_nScheme, char* p_szPath);
    // True when the file holds exactly the factory layout; it is then in p_pScratch.
    bool readSchemeFile(char* p_szPath, KeyVal* p_pScratch);
    void releaseParameterSets();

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
    u32 m_nVersion;
    // Attached by a host thread while the sensor thread's switches notify it.
    std::atomic<const VideoStreamModule*> m_pVideoStreamModule;
    // Read by the sensor thread while host threads change it.
    std::atomic<u32> m_nFlags;
    // Set while a turn waits for the lock; host operations hold back meanwhile.
    std::atomic<bool> m_bTurnWaiting;
};

#endif
