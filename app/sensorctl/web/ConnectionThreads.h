// A thread for each open connection, up to a bound: a kept-alive reader or an
// event stream holds only its own thread, so a request never waits in a queue
// behind them. A connection past the bound is handed back on the accepting
// thread at once, with refusing() true, to be answered and closed there.
#ifndef CONNECTIONTHREADS_H
#define CONNECTIONTHREADS_H

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConnectionThreads : public httplib::TaskQueue {
  public:
    explicit ConnectionThreads(size_t p_nMax) : m_nMax(p_nMax) {}
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> p_fnTask) override;
    // Runs what was handed over and ends every thread.
    void shutdown() override;

    // True on the thread that runs a connection over the bound.
    static bool refusing();

  private:
    void work();

    const size_t m_nMax;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::function<void()>> m_deqTasks;
    std::vector<std::thread> m_vecThreads;
    size_t m_nIdle = 0;
    bool m_bShutdown = false;
};

#endif
