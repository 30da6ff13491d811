#ifndef GTHREAD_H
#define GTHREAD_H

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A named worker that calls its body again and again until stopped.
class GThread {
  public:
    using Fun = std::function<void()>;

    static void emptyFun() {}

    // `onStart` runs once on the new thread before the first body call,
    // `onStop` once after the last.
    GThread(Fun body, const std::string& name, Fun onStart, Fun onStop);
    ~GThread();
    GThread(const GThread&) = delete;
    GThread& operator=(const GThread&) = delete;

    // False when already running or the thread cannot be created.
    bool start();
    // Returns after the thread has ended; true also when it was not running.
    bool stop();
    bool isRunning() const;
    const std::string& name() const { return m_strName; }

  private:
    void run();

    Fun m_body;
    std::string m_strName;
    Fun m_onStart;
    Fun m_onStop;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
};

#endif
