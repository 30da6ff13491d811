// One owner per device root: the first sensorctl on a root holds an exclusive
// lock (flock) on kOwnerLockFile, which names its pid, for as long as it runs;
// the kernel drops the lock when that process dies, however it dies.
#ifndef SENSORCTL_ROOTOWNER_H
#define SENSORCTL_ROOTOWNER_H

#include <sys/un.h>

#include <string>

namespace sensorctl {

class RootLock {
  public:
    enum class Take { Owned, Held, Failed };

    RootLock() = default;
    ~RootLock();
    RootLock(const RootLock&) = delete;
    RootLock& operator=(const RootLock&) = delete;

    // Makes the root folder when it is missing and takes its lock if no live
    // process holds it. Held: another process owns the root. Failed with the
    // reason when the lock file cannot be had (a link or no regular file in
    // its place, no permission).
    Take take(const std::string& p_strRoot, std::string& p_strError);
    void release();

    // The pid the root's lock file names; 0 when it names none (yet).
    static int holder(const std::string& p_strRoot);

  private:
    int m_nFd = -1;
};

// What stands at the root's socket path, looked at without following a link.
enum class SocketPath { Missing, Ours, OtherUser, NotASocket };
SocketPath inspectSocket(const std::string& p_strPath, std::string& p_strWhy);

std::string lockPath(const std::string& p_strRoot);
std::string socketPath(const std::string& p_strRoot);
// The address of the socket at p_strPath; false with the reason when the path
// does not fit in one.
bool socketAddress(const std::string& p_strPath, sockaddr_un& p_stAddr, std::string& p_strWhy);

}  // namespace sensorctl

#endif
