#include "TXFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LineAhead.h"
#include "SimHooks.h"
#include "host_sim.h"

namespace {

const int kKnownModes = TXFile::modeRead | TXFile::modeWrite | TXFile::modeTruncate |
                        TXFile::modeCreateNew | TXFile::modeNoFollow;

// The open(2) flags of a mode, or -1 for a mode that names no sensible access.
int openFlags(int p_nMode) {
    if (p_nMode & ~kKnownModes) return -1;
    const bool bRead = p_nMode & TXFile::modeRead;
    const bool bWrite = p_nMode & TXFile::modeWrite;
    const int nNoFollow = p_nMode & TXFile::modeNoFollow ? O_NOFOLLOW : 0;
    if (!bWrite)
        return bRead && !(p_nMode & (TXFile::modeTruncate | TXFile::modeCreateNew))
                   ? O_RDONLY | nNoFollow
                   : -1;
    int nFlags = (bRead ? O_RDWR : O_WRONLY) | O_CREAT | nNoFollow;
    if (p_nMode & TXFile::modeTruncate) nFlags |= O_TRUNC;
    // O_EXCL also refuses a link at the name, dangling or not.
    if (p_nMode & TXFile::modeCreateNew) nFlags |= O_EXCL;
    return nFlags;
}

// The folder that holds a path's last name.
std::string folderOf(const std::string& p_strPath) {
    const size_t nSlash = p_strPath.rfind('/');
    if (nSlash == std::string::npos) return ".";
    return nSlash == 0 ? "/" : p_strPath.substr(0, nSlash);
}

// A new or removed name is on the medium only once its folder is.
bool syncFolderOf(const char* p_szPath) {
    const int nDir = ::open(folderOf(p_szPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDir < 0) return false;
    // Some file systems cannot sync a folder (EINVAL); their changes are durable as made.
    const bool bSynced = fsync(nDir) == 0 || errno == EINVAL;
    ::close(nDir);
    return bSynced;
}

// Appends the text up to the next line end, or up to the end of the file, to
// p_strLine. The bytes from p_nPos to p_nLen of p_pData were read ahead; the
// buffer is refilled from the handle as the line needs.
void takeLine(int p_nHandle, char* p_pData, uint32_t p_nSize, uint32_t& p_nPos, uint32_t& p_nLen,
              std::string& p_strLine) {
    for (;;) {
        if (p_nPos == p_nLen) {
            const ssize_t nGot = ::read(p_nHandle, p_pData, p_nSize);
            if (nGot < 0 && errno == EINTR) continue;
            if (nGot <= 0) return;
            p_nPos = 0;
            p_nLen = static_cast<uint32_t>(nGot);
        }
        const char* pStart = p_pData + p_nPos;
        const char* pEnd = static_cast<const char*>(memchr(pStart, '\n', p_nLen - p_nPos));
        if (pEnd) {
            p_strLine.append(pStart, pEnd);
            p_nPos = static_cast<uint32_t>(pEnd - p_pData) + 1;
            return;
        }
        p_strLine.append(pStart, p_nLen - p_nPos);
        p_nPos = p_nLen;
    }
}

}  // namespace

TXFile::~TXFile() { close(); }

int TXFile::getFileHandle() const {
    line_ahead::lend(m_nFd);
    return m_nFd;
}

int TXFile::open(const char* p_szPath, int p_nMode) {
    close();
    // errno tells a caller a missing file (ENOENT) from one it may not use.
    if (host_sim::hooks::openFails(p_szPath ? p_szPath : "") || !p_szPath) {
        errno = p_szPath ? EIO : EINVAL;
        return 0;
    }
    const int nFlags = openFlags(p_nMode);
    if (nFlags < 0 || host_sim::hooks::fileCallFails(host_sim::callOpen, p_szPath)) {
        errno = nFlags < 0 ? EINVAL : EIO;
        return 0;
    }
    const bool bWrites = (nFlags & O_ACCMODE) != O_RDONLY;
    if (bWrites) host_sim::hooks::noteWriteOpen(p_szPath);
    // Non-blocking, so that a FIFO in the file's place cannot hang the caller;
    // anything but a regular file is then refused. The flag stays: it changes
    // nothing on a regular file.
    int nFd;
    do {
        nFd = ::open(p_szPath, nFlags | O_CLOEXEC | O_NONBLOCK, 0644);
    } while (nFd < 0 && errno == EINTR);
    if (nFd < 0) return 0;
    struct stat st;
    const bool bStat = fstat(nFd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode)) {
        const int nErrno = !bStat ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(nFd);
        errno = nErrno;
        return 0;
    }
    m_nFd = nFd;
    // Only writes are matched against the power-cut path; reads stay allocation-free.
    if (bWrites) m_strPath = p_szPath;
    return 1;
}

int TXFile::read(void* p_pBuf, uint32_t p_nLen) {
    if (m_nFd < 0 || p_nLen > INT_MAX || (!p_pBuf && p_nLen > 0)) return -1;
    char* pDst = static_cast<char*>(p_pBuf);
    uint32_t nDone = 0;
    // What ReadOneLine read ahead comes first.
    if (line_ahead::Buffer* pAhead = line_ahead::find(m_nFd)) {
        nDone = pAhead->unread() < p_nLen ? pAhead->unread() : p_nLen;
        if (nDone > 0) memcpy(pDst, pAhead->aData + pAhead->nPos, nDone);
        pAhead->nPos += nDone;
    }
    while (nDone < p_nLen) {
        const ssize_t nGot = ::read(m_nFd, pDst + nDone, p_nLen - nDone);
        if (nGot == 0) break;
        if (nGot < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        nDone += static_cast<uint32_t>(nGot);
    }
    return static_cast<int>(nDone);
}

int TXFile::write(const void* p_pBuf, uint32_t p_nLen) {
    if (m_nFd < 0 || p_nLen > INT_MAX || (!p_pBuf && p_nLen > 0)) return -1;
    if (host_sim::hooks::fileCallFails(host_sim::callWrite, m_strPath.c_str())) return -1;
    // The write belongs just behind the last line ReadOneLine gave, not behind its read-ahead.
    line_ahead::Buffer* pAhead = line_ahead::find(m_nFd);
    if (pAhead && pAhead->unread() > 0) {
        if (lseek(m_nFd, -static_cast<off_t>(pAhead->unread()), SEEK_CUR) < 0) return -1;
        pAhead->nPos = pAhead->nLen;
    }
    const char* pSrc = static_cast<const char*>(p_pBuf);
    const uint32_t nAllowed = host_sim::hooks::writeAllowance(m_strPath.c_str(), p_nLen);
    uint32_t nDone = 0;
    while (nDone < nAllowed) {
        const ssize_t nPut = ::write(m_nFd, pSrc + nDone, nAllowed - nDone);
        if (nPut == 0) break;
        if (nPut < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        nDone += static_cast<uint32_t>(nPut);
    }
    return static_cast<int>(nDone);
}

int64_t TXFile::getLength() {
    struct stat st;
    if (m_nFd < 0 || fstat(m_nFd, &st) != 0) return -1;
    return st.st_size;
}

bool TXFile::sync() {
    if (m_nFd < 0 || host_sim::hooks::fileCallFails(host_sim::callSync, m_strPath.c_str()))
        return false;
    if (fsync(m_nFd) != 0) return false;
    host_sim::hooks::noteSynced(m_strPath.c_str());
    return true;
}

bool TXFile::close() {
    if (m_nFd < 0) return true;
    line_ahead::giveBack(m_nFd);
    const bool bFails = host_sim::hooks::fileCallFails(host_sim::callClose, m_strPath.c_str());
    // The descriptor is gone even when close reports EINTR; retrying could
    // close a descriptor another thread has just been given.
    const bool bClosed = ::close(m_nFd) == 0 || errno == EINTR;
    m_nFd = -1;
    m_strPath.clear();
    return bClosed && !bFails;
}

std::string TXFile::ReadOneLine(int p_nHandle) {
    std::string strLine;
    if (p_nHandle < 0) return strLine;
    if (line_ahead::Buffer* pAhead = line_ahead::find(p_nHandle)) {
        takeLine(p_nHandle, pAhead->aData, sizeof(pAhead->aData), pAhead->nPos, pAhead->nLen,
                 strLine);
    } else {
        // One byte at a time, so the handle stays just behind the line for its owner.
        char c;
        uint32_t nPos = 0, nLen = 0;
        takeLine(p_nHandle, &c, 1, nPos, nLen, strLine);
    }
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    return strLine;
}

bool TXFile::rename(const char* p_szFrom, const char* p_szTo) {
    if (!p_szFrom || !p_szTo || host_sim::hooks::renameFails(p_szTo) ||
        host_sim::hooks::fileCallFails(host_sim::callRename, p_szTo))
        return false;
    if (::rename(p_szFrom, p_szTo) != 0) return false;
    host_sim::hooks::noteRenamed(p_szFrom, p_szTo);
    return syncFolderOf(p_szTo);
}

bool TXFile::remove(const char* p_szPath) {
    if (!p_szPath || host_sim::hooks::fileCallFails(host_sim::callRemove, p_szPath)) return false;
    // unlink refuses a folder with EISDIR on Linux, with EPERM elsewhere.
    const bool bRemoved =
        ::unlink(p_szPath) == 0 || ((errno == EISDIR || errno == EPERM) && ::rmdir(p_szPath) == 0);
    if (!bRemoved) return false;
    host_sim::hooks::noteRemoved(p_szPath);
    return syncFolderOf(p_szPath);
}

bool TXFile::listFolder(const char* p_szDir, std::vector<std::string>& p_vecNames) {
    DIR* pDir = p_szDir ? opendir(p_szDir) : nullptr;
    if (!pDir) return false;
    // readdir tells its end from an error only by errno.
    errno = 0;
    while (const struct dirent* pEntry = readdir(pDir)) {
        const char* szName = pEntry->d_name;
        if (0 != strcmp(szName, ".") && 0 != strcmp(szName, "..")) p_vecNames.emplace_back(szName);
    }
    const bool bWhole = errno == 0;
    closedir(pDir);
    return bWhole;
}
