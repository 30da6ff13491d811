#include "persist/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "diag/SensorReport.h"

namespace {

const char kTmpMark[] = ".tmp";
const size_t kTmpMarkLen = sizeof(kTmpMark) - 1;
// Names planted at the next few temporary names only cost a retry each.
const int kCreateAttempts = 16;

std::atomic<unsigned> g_nTmpCount{0};

// Held by every module writer of a folder from its rename to its check, so
// that another process's rename cannot land in between. Advisory: without
// the folder it is simply not held, and the check still tells the truth.
class FolderLock {
  public:
    explicit FolderLock(const std::string& p_strFile) {
        // A string_view search is inline; std::string's would be one more library import.
        const size_t nSlash = std::string_view(p_strFile).rfind('/');
        const std::string strDir =
            std::string::npos == nSlash ? "." : p_strFile.substr(0, nSlash + 1);
        m_nFd = ::open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_nFd >= 0)
            while (0 != flock(m_nFd, LOCK_EX) && EINTR == errno) {
            }
    }
    ~FolderLock() {
        if (m_nFd >= 0) ::close(m_nFd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int m_nFd = -1;
};

// Where the run of decimal digits that ends at p_nEnd begins.
size_t digitsBegin(const char* p_pText, size_t p_nEnd) {
    while (p_nEnd > 0 && p_pText[p_nEnd - 1] >= '0' && p_pText[p_nEnd - 1] <= '9') --p_nEnd;
    return p_nEnd;
}

}  // namespace

AtomicFile::AtomicFile(const char* p_szTarget) : m_strTarget(p_szTarget ? p_szTarget : "") {}

AtomicFile::~AtomicFile() {
    m_objFile.close();
    if (m_bCreated && !m_bRenamed) TXFile::remove(m_strTmp.c_str());
}

bool AtomicFile::open(const SnsSite& p_stSite) {
    for (int i = 0; !m_strTarget.empty() && !m_bCreated && i < kCreateAttempts; ++i) {
        char szSuffix[48];
        snprintf(szSuffix, sizeof(szSuffix), "%s.%ld-%u", kTmpMark, static_cast<long>(getpid()),
                 g_nTmpCount.fetch_add(1, std::memory_order_relaxed));
        m_strTmp = m_strTarget;
        m_strTmp += szSuffix;
        errno = 0;
        m_bCreated =
            m_objFile.open(m_strTmp.c_str(), TXFile::modeWrite | TXFile::modeCreateNew) != 0;
        if (!m_bCreated && EEXIST != errno) break;
    }
    return SNS_CHECK_AT(p_stSite, m_bCreated,
                        "file.open(file_name, TXFile::modeWrite | TXFile::modeTruncate)",
                        "file_name(%s)\n", m_strTarget.c_str());
}

int AtomicFile::write(const void* p_pData, uint64_t p_nLen) {
    if (p_nLen > INT_MAX) return -1;
    return m_objFile.write(p_pData, static_cast<uint32_t>(p_nLen));
}

bool AtomicFile::sync() {
    struct stat st;
    const bool bSynced = m_objFile.sync() && 0 == fstat(m_objFile.getFileHandle(), &st);
    if (bSynced) {
        m_nDev = st.st_dev;
        m_nIno = st.st_ino;
    }
    const bool bClosed = m_objFile.close();
    return bSynced && bClosed;
}

bool AtomicFile::rename() {
    m_bRenamed = m_bCreated && TXFile::rename(m_strTmp.c_str(), m_strTarget.c_str());
    return m_bRenamed;
}

bool AtomicFile::isTargetWritten() const {
    struct stat st;
    return 0 == lstat(m_strTarget.c_str(), &st) && S_ISREG(st.st_mode) && st.st_dev == m_nDev &&
           st.st_ino == m_nIno;
}

bool AtomicFile::commit(const SnsSite& p_stSite) {
    if (!SNS_CHECK_AT(p_stSite, sync(), "file.sync()", "file_name(%s)\n", m_strTarget.c_str()))
        return false;
    FolderLock objLock(m_strTarget);
    return SNS_CHECK_AT(p_stSite, rename(), "TXFile::rename(tmp_name, file_name)",
                        "tmp_name(%s) file_name(%s)\n", m_strTmp.c_str(), m_strTarget.c_str()) &&
           SNS_ASSERT_AT(p_stSite, isTargetWritten(),
                         "file_name(%s): not the regular file just written\n", m_strTarget.c_str());
}

// Read from the end: a name ending in a digit has the tail ".<process>-<count>"
// behind the mark, or is none of this writer's.
std::string_view AtomicFile::targetOfTemporary(std::string_view p_strName) {
    const char* const pName = p_strName.data();
    size_t nEnd = p_strName.size();
    const size_t nCount = digitsBegin(pName, nEnd);
    if (nCount != nEnd) {
        if (0 == nCount || '-' != pName[nCount - 1]) return {};
        const size_t nProcess = digitsBegin(pName, nCount - 1);
        if (nCount - 1 == nProcess || 0 == nProcess || '.' != pName[nProcess - 1]) return {};
        nEnd = nProcess - 1;
    }
    if (nEnd <= kTmpMarkLen || 0 != memcmp(pName + nEnd - kTmpMarkLen, kTmpMark, kTmpMarkLen))
        return {};
    return std::string_view(pName, nEnd - kTmpMarkLen);
}
