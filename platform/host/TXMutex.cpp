/*
 * Wraps a pthread mutex that notes where it was locked, plus a guard that holds it for a scope.
 * The note is changed only under the mutex, which thus protects it too.
 */
#include "TXMutex.h"

TXMutex::TXMutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Not recursive: a thread that locks it again while holding it waits for itself.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

TXMutex::~TXMutex() { pthread_mutex_destroy(&m_mutex); }

void TXMutex::Lock(const char* p_szFile, int p_nLine) {
    pthread_mutex_lock(&m_mutex);
    m_szFile = p_szFile;
    m_nLine = p_nLine;
}

bool TXMutex::TryLock(const char* p_szFile, int p_nLine) {
    if (pthread_mutex_trylock(&m_mutex) != 0) return false;
    m_szFile = p_szFile;
    m_nLine = p_nLine;
    return true;
}

void TXMutex::Unlock(const char*, int) {
    // Cleared before the unlock, since afterwards this could wipe out the next holder's note.
    m_szFile = nullptr;
    m_nLine = 0;
    pthread_mutex_unlock(&m_mutex);
}

TXMutexManager::TXMutexManager(TXMutex& p_objMutex, const char* p_szFile, int p_nLine)
    : m_objMutex(p_objMutex), m_szFile(p_szFile), m_nLine(p_nLine) {
    m_objMutex.Lock(m_szFile, m_nLine);
}

TXMutexManager::~TXMutexManager() { m_objMutex.Unlock(m_szFile, m_nLine); }
