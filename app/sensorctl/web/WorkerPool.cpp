#include "WorkerPool.h"

#include <pthread.h>

WorkerPool::WorkerPool(size_t p_nMax, size_t p_nStack, std::chrono::milliseconds p_tIdle)
    : m_nMax(p_nMax), m_nStack(p_nStack), m_tIdle(p_tIdle) {}

WorkerPool::~WorkerPool() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bStop = true;
    m_condWork.notify_all();
    m_condDone.wait(lock, [this] { return m_nThreads == 0; });
}

void WorkerPool::post(std::function<void()> p_fnJob) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_deqJobs.push_back(std::move(p_fnJob));
    if (m_nIdle >= m_deqJobs.size() || m_nThreads >= m_nMax) {
        m_condWork.notify_one();
        return;
    }
    // std::thread cannot be given a stack size.
    pthread_attr_t stAttr;
    pthread_attr_init(&stAttr);
    pthread_attr_setstacksize(&stAttr, m_nStack);
    pthread_attr_setdetachstate(&stAttr, PTHREAD_CREATE_DETACHED);
    pthread_t nThread;
    if (pthread_create(&nThread, &stAttr, start, this) == 0) ++m_nThreads;
    pthread_attr_destroy(&stAttr);
    if (m_nThreads > 0) return;
    // With no thread at all the job would never run: it runs here instead.
    std::function<void()> fnJob = std::move(m_deqJobs.back());
    m_deqJobs.pop_back();
    lock.unlock();
    fnJob();
}

void WorkerPool::drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condDone.wait(lock, [this] { return m_deqJobs.empty() && m_nRunning == 0; });
}

size_t WorkerPool::threads() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nThreads;
}

void* WorkerPool::start(void* p_pPool) {
    static_cast<WorkerPool*>(p_pPool)->work();
    return nullptr;
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_nIdle;
        const bool bJob =
            m_condWork.wait_for(lock, m_tIdle, [this] { return m_bStop || !m_deqJobs.empty(); });
        --m_nIdle;
        if (m_deqJobs.empty() && (m_bStop || !bJob)) break;
        std::function<void()> fnJob = std::move(m_deqJobs.front());
        m_deqJobs.pop_front();
        ++m_nRunning;
        lock.unlock();
        fnJob();
        lock.lock();
        --m_nRunning;
        m_condDone.notify_all();
    }
    // The last touch of the pool: the destructor waits for this under the lock.
    --m_nThreads;
    m_condDone.notify_all();
}
