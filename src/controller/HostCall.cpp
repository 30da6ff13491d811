/*
 * Keeps a per-thread pointer to the notifying controller, so that a host call on that same
 * controller is refused before it tries the lock, while calls from other threads go on to wait for
 * it.
 */
#include "controller/HostCall.h"

#include "controller/ControllerOps.h"

namespace {

// The controller whose notification the calling thread is in, if any.
thread_local const ISensorController* t_pNotifying = nullptr;

}  // namespace

HostCall::HostCall(const ISensorController* p_pCtrl, const SnsSite& p_stSite)
    : m_bRefused(!SNS_ASSERT_AT(p_stSite, t_pNotifying != p_pCtrl,
                                "%s called from a video notification, which runs under the "
                                "controller lock: refused\n",
                                p_stSite.szFunc)) {}

LockedHostCall::LockedHostCall(ISensorController* p_pCtrl, const SnsSite& p_stSite,
                               const char* p_szFile)
    : HostCall(p_pCtrl, p_stSite) {
    // The base constructor has already decided refusal; on a refused call the optional stays
    // empty, so the destructor has nothing to unlock.
    if (!refused()) m_objGuard.emplace(ops::hostMutex(*p_pCtrl), p_szFile, p_stSite.nLine);
}

LockedHostCall::~LockedHostCall() = default;

VideoNotification::VideoNotification(const ISensorController* p_pCtrl) : m_pOuter(t_pNotifying) {
    t_pNotifying = p_pCtrl;
}

// Restores the saved pointer rather than null, so that after a nested notification the outer one
// still refuses calls.
VideoNotification::~VideoNotification() { t_pNotifying = m_pOuter; }
