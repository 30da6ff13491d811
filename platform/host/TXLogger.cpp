#include "TXLogger.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "SimHooks.h"

namespace {

// Loggers are made per report on several threads; one lock keeps a rotation
// and the writes around it from crossing.
std::mutex g_mtxLog;

// "path.N", the N-th old copy.
std::string copyName(const std::string& p_strPath, int p_nIndex) {
    return p_strPath + "." + std::to_string(p_nIndex);
}

// path.N-1 -> path.N ... path -> path.1; with no copies the log starts afresh.
void rotate(const std::string& p_strPath, int p_nCopies) {
    if (p_nCopies == 0) {
        unlink(p_strPath.c_str());
        return;
    }
    for (int i = p_nCopies - 1; i >= 1; --i)
        ::rename(copyName(p_strPath, i).c_str(), copyName(p_strPath, i + 1).c_str());
    ::rename(p_strPath.c_str(), copyName(p_strPath, 1).c_str());
}

// The whole line goes in one write so that concurrent writers never interleave inside it.
bool appendLine(const std::string& p_strPath, const std::string& p_strLine) {
    host_sim::hooks::noteOpen();
    const int nFd = ::open(p_strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (nFd < 0) return false;
    ssize_t nPut;
    do {
        nPut = ::write(nFd, p_strLine.data(), p_strLine.size());
    } while (nPut < 0 && errno == EINTR);
    ::close(nFd);
    return nPut == static_cast<ssize_t>(p_strLine.size());
}

}  // namespace

bool TXLogger::init(const char* p_szPath, int p_nMaxSize, int p_nCopies) {
    m_strPath.clear();
    if (!p_szPath || !*p_szPath || p_nMaxSize < 2 || p_nCopies < 0) return false;
    m_strPath = p_szPath;
    m_nMaxSize = p_nMaxSize;
    m_nCopies = p_nCopies;
    return true;
}

bool TXLogger::writeLog(const char* p_szTag, const char* p_szText) {
    if (m_strPath.empty()) return false;
    try {
        std::string strLine = p_szTag ? p_szTag : "";
        strLine += ' ';
        strLine += p_szText ? p_szText : "";
        if (strLine.back() != '\n') strLine += '\n';
        // A line that alone exceeds the cap is cut so that the file never does.
        if (static_cast<long>(strLine.size()) > m_nMaxSize) {
            strLine.resize(m_nMaxSize - 1);
            strLine += '\n';
        }
        std::lock_guard<std::mutex> lock(g_mtxLog);
        struct stat st;
        if (stat(m_strPath.c_str(), &st) == 0 && st.st_size > 0 &&
            static_cast<int64_t>(st.st_size) + static_cast<int64_t>(strLine.size()) > m_nMaxSize)
            rotate(m_strPath, m_nCopies);
        return appendLine(m_strPath, strLine);
    } catch (...) {
        // The host's logging never takes the caller down; the line is lost.
        return false;
    }
}
