// What each host operation of the controller does before anything else.
#ifndef HOSTCALL_H
#define HOSTCALL_H

#include <optional>

#include "ISensorController.h"
#include "TXMutex.h"
#include "diag/SensorReport.h"

// A host call: its repeated reports are folded in the error log, and a call
// made from inside one of this controller's video notifications is refused
// with a failed check. Notifications run under the controller lock, which is
// not recursive: taking it again would deadlock the calling thread.
class HostCall {
  public:
    HostCall(const ISensorController* p_pCtrl, const SnsSite& p_stSite);
    bool refused() const { return m_bRefused; }

  private:
    SnsReportCall m_objReports;
    bool m_bRefused;
};

#define SNS_HOST_CALL(objCall) HostCall objCall(this, SNS_SITE)

// A host call that holds the controller lock from its start to its end, as a
// guard of the caller's file and the site's line would; a refused call takes
// no lock. One out-of-line start and end for the many operations that begin so.
class LockedHostCall : public HostCall {
  public:
    LockedHostCall(ISensorController* p_pCtrl, const SnsSite& p_stSite, const char* p_szFile);
    ~LockedHostCall();

  private:
    std::optional<TXMutexManager> m_objGuard;
};

#define SNS_LOCKED_HOST_CALL(objCall) LockedHostCall objCall(this, SNS_SITE, __FILE__)

// Marks the calling thread as inside a video notification of the controller.
class VideoNotification {
  public:
    explicit VideoNotification(const ISensorController* p_pCtrl);
    ~VideoNotification();
    VideoNotification(const VideoNotification&) = delete;
    VideoNotification& operator=(const VideoNotification&) = delete;

  private:
    const ISensorController* m_pOuter;
};

#endif
