// Creates and ends the controller's sensor thread, keeps its state bits and passes parameter
// changes on to the video module. State bits, module pointer and sensor type are each read by one
// atomic load, without a lock. Until a module is set, notifications return 0.
#define SNS_UNIT "ISensorController.cpp"

#include "GThread.h"
#include "ISensorController.h"
#include "controller/ControllerCore.h"
#include "controller/ControllerOps.h"
#include "VideoStreamModule.h"
#include "config/SensorType.h"
#include "controller/HostCall.h"
#include "diag/SensorReport.h"
#include "sensor.h"

ISensorController::ISensorController()
    : m_pSensorThread(nullptr),
      m_nLastScheme(-1),
      m_nCurScheme(-1),
      m_nParamMode(1),
      m_ppUserKeyVal(nullptr),
      m_pstKeyValTmp(nullptr),
      m_pFctKeyVal(nullptr),
      m_nKeyValSum(0),
      m_pKeyCmdMap(nullptr),
      m_pKeyIndex(nullptr),
      m_nVersion(8),
      m_pVideoStreamModule(nullptr),
      m_nFlags(0),
      m_bTurnWaiting(false) {
    // The lambda runs on this object, so the thread must not outlast the controller.
    m_pSensorThread = new GThread([this]() { sensorThread(); }, "SensorThread", GThread::emptyFun,
                                  GThread::emptyFun);
}

ISensorController::~ISensorController() {
    if (m_pSensorThread) {
        // Stopped before it is deleted, while the members that sensorThread() uses still exist.
        m_pSensorThread->stop();
        delete m_pSensorThread;
        m_pSensorThread = nullptr;
    }
}

// Link-time optimisation would inline them again at every call.
__attribute__((noinline)) void setFlagBits(std::atomic<u32>& p_nFlags, u32 p_nBits) {
    p_nFlags.fetch_or(p_nBits);
}

__attribute__((noinline)) void clearFlagBits(std::atomic<u32>& p_nFlags, u32 p_nBits) {
    // One atomic step keeps other threads' changes to the remaining bits: 0x41 with 0x40 cleared
    // leaves 0x01.
    p_nFlags.fetch_and(~p_nBits);
}

// Takes no lock: a reset rebuilds g_stSysConf meanwhile, so the type comes from its copy.
int ISensorController::getSensorType() { return sns_sensor_type(); }

int ISensorController::getSensorStatus() { return ops::testFlag(*this, inited_flag) ? 1 : 0; }

void ISensorController::printDebugMsg() {}

void ISensorController::setVideoStreamModule(const VideoStreamModule* p_pVideoStreamModule) {
    m_pVideoStreamModule = p_pVideoStreamModule;
}

int ISensorController::notifyToVideo(int p_nKey, int p_nValue) {
    // Loaded once, so the null check and the call use the same pointer even if another is set
    // meanwhile.
    const VideoStreamModule* pModule = m_pVideoStreamModule.load();
    if (!pModule) return 0;
    VideoNotification objScope(this);
    return pModule->notifySensorParam(p_nKey, p_nValue);
}
