// The controller lock between the host's operations and the sensor thread's
// turn. A glibc mutex lets a host that calls back to back take the lock again
// before a waiter gets in, so the turn announces itself and host operations
// step aside until it has had the lock.
#define SNS_UNIT "ISensorController.cpp"

#include <chrono>
#include <thread>

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "TXMutex.h"

namespace {

// Real time on purpose: this only waits for a lock to come free, and must not
// follow the test controls that scale or skip the scheme engine's sleeps.
void handOffPause() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

}  // namespace

TXMutex& ControllerOps::hostMutex(Ctrl& c) {
    while (c.m_bTurnWaiting.load()) handOffPause();
    return c.m_objMutex;
}

bool ControllerOps::lockForTurn(Ctrl& c) {
    // A reset holds the lock while it waits for this thread to end.
    if (testFlag(c, Ctrl::resetting_flag)) return false;
    c.m_bTurnWaiting.store(true);
    bool bLocked = false;
    while (!(bLocked = c.m_objMutex.TryLock(__FILE__, __LINE__)) &&
           !testFlag(c, Ctrl::resetting_flag))
        handOffPause();
    c.m_bTurnWaiting.store(false);
    return bLocked;
}
