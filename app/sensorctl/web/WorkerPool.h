// Threads for the server's handlers, so that a slow one (a flush to flash)
// holds up no connection of the loop: at most a bound of them, started as
// work comes, each with a small stack, and ended after being idle a while.
#ifndef WORKERPOOL_H
#define WORKERPOOL_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class WorkerPool {
  public:
    WorkerPool(size_t p_nMax, size_t p_nStack, std::chrono::milliseconds p_tIdle);
    // Runs what was posted, then waits for every thread to end.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Never waits: a job past the bound waits in the queue for a free thread.
    void post(std::function<void()> p_fnJob);
    // Waits until nothing is queued or running.
    void drain();
    size_t threads() const;

  private:
    static void* start(void* p_pPool);
    void work();

    const size_t m_nMax;
    const size_t m_nStack;
    const std::chrono::milliseconds m_tIdle;
    mutable std::mutex m_mutex;
    std::condition_variable m_condWork, m_condDone;
    std::deque<std::function<void()>> m_deqJobs;
    size_t m_nThreads = 0;
    size_t m_nIdle = 0;
    size_t m_nRunning = 0;
    bool m_bStop = false;
};

#endif
