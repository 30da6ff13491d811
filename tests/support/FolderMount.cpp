/*
 * Lays a 256k tmpfs over a folder, puts the folder's own files back on it, and then either fills
 * it up or remounts it read-only. The contents pass through memory, since the mount hides the
 * originals until the destructor detaches it.
 */
#include "FolderMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Takes only regular files directly in the folder, keyed by bare name; subfolders are left out. A
// folder that can't be opened gives an empty map.
std::map<std::string, std::string> filesIn(const std::string& p_strDir) {
    std::map<std::string, std::string> mapFiles;
    std::error_code ec;
    for (const auto& objEntry : fs::directory_iterator(p_strDir, ec)) {
        if (!objEntry.is_regular_file()) continue;
        std::ifstream in(objEntry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        mapFiles[objEntry.path().filename().string()] = ss.str();
    }
    return mapFiles;
}

void fill(const std::string& p_strPath) {
    const int nFd = open(p_strPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const char szBlock[512] = {0};
    // A short write still counts as progress, so the loop ends only when not even one more byte
    // fits.
    while (nFd >= 0 && write(nFd, szBlock, sizeof(szBlock)) > 0) {
    }
    if (nFd >= 0) close(nFd);
}

}  // namespace

FolderMount::FolderMount(const std::string& p_strDir, Kind p_eKind) : m_strDir(p_strDir) {
    const std::map<std::string, std::string> mapFiles = filesIn(m_strDir);
    // Each test runs in a process of its own: a private mount table goes with
    // it even when the test dies before unmounting.
    if (0 == unshare(CLONE_NEWNS)) mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    m_bMounted = 0 == mount("tmpfs", m_strDir.c_str(), "tmpfs", 0, "size=256k");
    if (!m_bMounted) return;
    // The copies must be written before the remount below, which would refuse them.
    for (const auto& stFile : mapFiles)
        std::ofstream(m_strDir + "/" + stFile.first, std::ios::binary) << stFile.second;
    if (Full == p_eKind)
        fill(m_strDir + "/filler");
    else
        mount(nullptr, m_strDir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
}

FolderMount::~FolderMount() {
    if (m_bMounted) umount2(m_strDir.c_str(), MNT_DETACH);
}
