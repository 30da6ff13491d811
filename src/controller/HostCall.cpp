#include "controller/HostCall.h"

namespace {

// The controller whose notification the calling thread is in, if any.
thread_local const ISensorController* t_pNotifying = nullptr;

}  // namespace

HostCall::HostCall(const ISensorController* p_pCtrl, const char* p_szUnit, const char* p_szFunc,
                   int p_nLine, const char* p_szSignature)
    : m_bRefused(!sns_check(t_pNotifying != p_pCtrl, "!calledFromVideoNotification", p_szUnit,
                            p_szFunc, p_nLine, p_szSignature,
                            "%s called from a video notification, which runs under the "
                            "controller lock: refused\n",
                            p_szFunc)) {}

VideoNotification::VideoNotification(const ISensorController* p_pCtrl) : m_pOuter(t_pNotifying) {
    t_pNotifying = p_pCtrl;
}

VideoNotification::~VideoNotification() { t_pNotifying = m_pOuter; }
