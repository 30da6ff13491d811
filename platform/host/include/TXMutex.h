#ifndef TXMUTEX_H
#define TXMUTEX_H

#include <pthread.h>

// Non-recursive lock (a normal pthread mutex): the holder locking it again
// deadlocks and its TryLock fails. File and line only label the holder for
// diagnostics; read them while holding the lock.
class TXMutex {
  public:
    TXMutex();
    ~TXMutex();
    TXMutex(const TXMutex&) = delete;
    TXMutex& operator=(const TXMutex&) = delete;

    void Lock(const char* p_szFile, int p_nLine);
    // True when the lock was free and is now held by the caller.
    bool TryLock(const char* p_szFile, int p_nLine);
    void Unlock(const char* p_szFile, int p_nLine);

    const char* holderFile() const { return m_szFile; }
    int holderLine() const { return m_nLine; }

  private:
    pthread_mutex_t m_mutex;
    const char* m_szFile = nullptr;
    int m_nLine = 0;
};

// Scoped guard: locks in its constructor, unlocks in its destructor.
class TXMutexManager {
  public:
    TXMutexManager(TXMutex& p_objMutex, const char* p_szFile, int p_nLine);
    ~TXMutexManager();
    TXMutexManager(const TXMutexManager&) = delete;
    TXMutexManager& operator=(const TXMutexManager&) = delete;

  private:
    TXMutex& m_objMutex;
    const char* m_szFile;
    int m_nLine;
};

#endif
