/*
 * Mounts the tmpfs and appends 512-byte blocks to a filler file until a write fails; files already
 * in the folder are hidden, not copied, until the destructor detaches the mount.
 */
#include "FullFolder.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

FullFolder::FullFolder(const std::string& p_strDir) : m_strDir(p_strDir) {
    m_bMounted = 0 == mount("tmpfs", m_strDir.c_str(), "tmpfs", 0, "size=4k");
    if (!m_bMounted) return;
    const int nFd = open((m_strDir + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const char szBlock[512] = {0};
    while (nFd >= 0 && write(nFd, szBlock, sizeof(szBlock)) > 0) {
    }
    if (nFd >= 0) close(nFd);
}

FullFolder::~FullFolder() {
    if (m_bMounted) umount2(m_strDir.c_str(), MNT_DETACH);
}
