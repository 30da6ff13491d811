/*
 * Decides which process owns a device root and describes the files that show it. RootLock::take
 * opens the lock file, locks it without waiting and only then writes its pid, while holder lets
 * others read that pid without taking the lock. The socket helpers build the address and judge
 * what already stands at the path; they neither create nor remove anything.
 */
#include "RootOwner.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "RootLayout.h"

namespace sensorctl {

std::string lockPath(const std::string& p_strRoot) { return p_strRoot + "/" + kOwnerLockFile; }

std::string socketPath(const std::string& p_strRoot) { return p_strRoot + "/" + kOwnerSocketFile; }

bool socketAddress(const std::string& p_strPath, sockaddr_un& p_stAddr, std::string& p_strWhy) {
    p_stAddr = {};
    p_stAddr.sun_family = AF_UNIX;
    // The terminating zero must fit as well, so a path exactly as long as the field is refused:
    // with the 108 bytes Linux gives, 107 characters is the limit.
    if (p_strPath.size() >= sizeof p_stAddr.sun_path) {
        p_strWhy = "the root's path is too long for its socket " + p_strPath;
        return false;
    }
    memcpy(p_stAddr.sun_path, p_strPath.c_str(), p_strPath.size() + 1);
    return true;
}

RootLock::~RootLock() { release(); }

// May be called repeatedly; without a lock it does nothing. The lock file itself stays in the
// root, so later processes lock the same file.
void RootLock::release() {
    if (m_nFd < 0) return;
    // The pid goes before the lock, so that no later owner's pid is wiped.
    if (ftruncate(m_nFd, 0) != 0) {
    }
    close(m_nFd);
    m_nFd = -1;
}

RootLock::Take RootLock::take(const std::string& p_strRoot, std::string& p_strError) {
    // An object holds one lock at most, and the earlier one is gone even if this attempt fails.
    release();
    std::error_code ec;
    std::filesystem::create_directories(p_strRoot, ec);
    if (!std::filesystem::is_directory(p_strRoot, ec)) {
        p_strError = p_strRoot + " is not a folder";
        return Take::Failed;
    }
    const std::string strPath = lockPath(p_strRoot);
    // No O_TRUNC here: until the lock is won, the file may hold a live owner's pid, which must
    // stay readable. O_CLOEXEC keeps programs started later from inheriting the descriptor and
    // with it the lock.
    const int nFd = open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat stInfo;
    if (nFd < 0 || fstat(nFd, &stInfo) != 0 || !S_ISREG(stInfo.st_mode)) {
        p_strError = "cannot use " + strPath +
                     " as the root's lock: " + (nFd < 0 ? strerror(errno) : "not a regular file");
        if (nFd >= 0) close(nFd);
        return Take::Failed;
    }
    if (flock(nFd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int nErr = errno;
        close(nFd);
        if (nErr == EWOULDBLOCK) return Take::Held;
        p_strError = "cannot lock " + strPath + ": " + strerror(nErr);
        return Take::Failed;
    }
    const std::string strPid = std::to_string(getpid()) + "\n";
    if (ftruncate(nFd, 0) != 0 ||
        pwrite(nFd, strPid.data(), strPid.size(), 0) != (ssize_t)strPid.size()) {
        p_strError = "cannot write " + strPath + ": " + strerror(errno);
        close(nFd);
        return Take::Failed;
    }
    // Stored only once lock and pid are both in place, so a failed take leaves nothing to release.
    m_nFd = nFd;
    return Take::Owned;
}

// Reads without testing the lock: a process that was killed leaves its pid behind, so the number
// alone does not prove that an owner is alive.
int RootLock::holder(const std::string& p_strRoot) {
    const int nFd = open(lockPath(p_strRoot).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0) return 0;
    // At most 23 of the 24 zeroed bytes are read, which leaves a terminator for atoi.
    char szPid[24] = {};
    const ssize_t nRead = pread(nFd, szPid, sizeof szPid - 1, 0);
    close(nFd);
    return nRead > 0 ? atoi(szPid) : 0;
}

SocketPath inspectSocket(const std::string& p_strPath, std::string& p_strWhy) {
    struct stat stInfo;
    if (lstat(p_strPath.c_str(), &stInfo) != 0) return SocketPath::Missing;
    if (!S_ISSOCK(stInfo.st_mode)) {
        p_strWhy = p_strPath + " is not a socket; it is left alone (move it away)";
        return SocketPath::NotASocket;
    }
    // Compared with the effective user, and only after the type check, so a foreign file that is
    // no socket is reported as NotASocket.
    if (stInfo.st_uid != geteuid()) {
        p_strWhy = p_strPath + " belongs to another user (uid " + std::to_string(stInfo.st_uid) +
                   "); it is neither used nor replaced";
        return SocketPath::OtherUser;
    }
    return SocketPath::Ours;
}

}  // namespace sensorctl
