/*
 * Starts threads on demand and keeps them for later connections. enqueue() hands a task to work()
 * through the queue, or runs it on the caller when the bound is reached or shutdown has begun. The
 * mutex guards the queue, the thread list, the idle count and the shutdown flag.
 */
#include "ConnectionThreads.h"

namespace {

thread_local bool t_bRefusing = false;

}  // namespace

bool ConnectionThreads::refusing() { return t_bRefusing; }

void ConnectionThreads::enqueue(std::function<void()> p_fnTask) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Each queued task already claims one idle thread. With 2 idle and 1 queued a thread is
        // free; with 1 and 1 a new one is needed.
        const bool bIdleThread = m_nIdle > m_deqTasks.size();
        if (!m_bShutdown && (bIdleThread || m_vecThreads.size() < m_nMax)) {
            m_deqTasks.push_back(std::move(p_fnTask));
            if (!bIdleThread) {
                // Counted before it runs, because work() subtracts one when it takes a task.
                ++m_nIdle;
                m_vecThreads.emplace_back([this] { work(); });
            }
            m_cond.notify_one();
            return;
        }
    }
    t_bRefusing = true;
    p_fnTask();
    t_bRefusing = false;
}

void ConnectionThreads::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cond.wait(lock, [this] { return m_bShutdown || !m_deqTasks.empty(); });
        // Reached with an empty queue only at shutdown, so queued tasks are run first.
        if (m_deqTasks.empty()) return;
        std::function<void()> fnTask = std::move(m_deqTasks.front());
        m_deqTasks.pop_front();
        --m_nIdle;
        lock.unlock();
        fnTask();
        lock.lock();
        ++m_nIdle;
    }
}

void ConnectionThreads::shutdown() {
    std::vector<std::thread> vecThreads;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bShutdown = true;
        // Joined outside the lock, which the workers need to finish. A second call finds an empty
        // list.
        vecThreads.swap(m_vecThreads);
    }
    m_cond.notify_all();
    for (std::thread& objThread : vecThreads) objThread.join();
}
