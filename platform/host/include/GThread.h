#ifndef GTHREAD_H
#define GTHREAD_H

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A named worker that calls its body again and again until stopped. start and
// stop are made from one thread at a time; the object may be started again
// after a stop. It must not be destroyed from its own body.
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

    // False when already running, without a body, or the thread cannot be created.
    bool start();
    // Returns after the body's current call and `onStop` have ended; true also
    // when it was not running. Called from the body itself it only asks the
    // loop to end and returns false.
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
