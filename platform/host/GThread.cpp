#include "GThread.h"

#include <system_error>

#include "HostWait.h"

namespace {

// The object whose body runs on this thread. Set by the thread itself, so
// that it need not read the std::thread that start() may still be assigning.
thread_local const GThread* t_pCurrent = nullptr;

}  // namespace

GThread::GThread(Fun body, const std::string& name, Fun onStart, Fun onStop)
    : m_body(std::move(body)),
      m_strName(name),
      m_onStart(std::move(onStart)),
      m_onStop(std::move(onStop)) {}

GThread::~GThread() { stop(); }

bool GThread::start() {
    if (m_bRunning || !m_body) return false;
    m_bStop = false;
    m_bRunning = true;
    try {
        m_thread = std::thread(&GThread::run, this);
    } catch (const std::system_error&) {
        m_bRunning = false;
        return false;
    }
    return true;
}

bool GThread::stop() {
    // A body that stops its own thread cannot wait for itself; the loop ends
    // when that body call returns, and a later stop from outside joins it.
    if (t_pCurrent == this) {
        m_bStop = true;
        return false;
    }
    if (!m_thread.joinable()) return true;
    m_bStop = true;
    // A body asleep in TalvexTime::wait sees the stop at once.
    host_wait::wakeAll();
    m_thread.join();
    m_bRunning = false;
    return true;
}

bool GThread::isRunning() const { return m_bRunning; }

void GThread::run() {
    t_pCurrent = this;
    host_wait::setThreadStop(&m_bStop);
    if (m_onStart) m_onStart();
    while (!m_bStop) m_body();
    if (m_onStop) m_onStop();
    host_wait::setThreadStop(nullptr);
}
