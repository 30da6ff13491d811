/*
 * Reads and replaces small files with plain POSIX calls, reporting failures as text that names the
 * path. Reading opens first and then checks the open descriptor, so the file that was checked is
 * the file that is read. Writing fills a temporary file beside the target and renames it into
 * place, so a failure before the rename leaves the old content as it was. The temporary name is
 * fixed, so two writers of one path must not run at once.
 */
#include "RootFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace onvif {

namespace {

// Reads errno, so it must be called before any other call can change it.
std::string failure(const std::string& p_strWhat, const std::string& p_strPath) {
    return p_strWhat + " " + p_strPath + ": " + strerror(errno);
}

bool writeAll(int p_fd, const std::string& p_strText) {
    size_t nDone = 0;
    while (nDone < p_strText.size()) {
        // write may take only part: if 60 of 100 bytes went out, the next round starts at byte 60
        // and asks for 40.
        const ssize_t n = write(p_fd, p_strText.data() + nDone, p_strText.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        nDone += (size_t)n;
    }
    return true;
}

}  // namespace

FileRead readRootFile(const std::string& p_strPath, bool p_bPrivate, std::string& p_strText,
                      std::string& p_strError) {
    p_strText.clear();
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOFOLLOW makes a
    // symbolic link at the path fail.
    const int fd = open(p_strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        p_strError = failure("cannot read", p_strPath);
        return FileRead::Failed;
    }
    struct stat st;
    bool bOk = fstat(fd, &st) == 0;
    if (!bOk) p_strError = failure("cannot read", p_strPath);
    if (bOk && !S_ISREG(st.st_mode)) {
        p_strError = p_strPath + " is not a regular file";
        bOk = false;
    }
    // Any group or other permission bit counts: 0640 leaves 040 and is refused, 0600 leaves 0.
    if (bOk && p_bPrivate && (st.st_mode & 077)) {
        p_strError = p_strPath +
                     " may be read by others: make it readable by its owner alone "
                     "(chmod 600)";
        bOk = false;
    }
    if (bOk && (size_t)st.st_size > kMaxRootFileBytes) {
        p_strError = p_strPath + " is larger than " + std::to_string(kMaxRootFileBytes) + " bytes";
        bOk = false;
    }
    char aBuf[4096];
    // The limit is checked again while reading, because the file can grow after fstat.
    for (ssize_t n; bOk && (n = read(fd, aBuf, sizeof aBuf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            p_strError = failure("cannot read", p_strPath);
            bOk = false;
        } else if (p_strText.size() + (size_t)n > kMaxRootFileBytes) {
            p_strError = p_strPath + " grew past " + std::to_string(kMaxRootFileBytes) + " bytes";
            bOk = false;
        } else {
            p_strText.append(aBuf, (size_t)n);
        }
    }
    close(fd);
    if (!bOk) p_strText.clear();
    return bOk ? FileRead::Read : FileRead::Failed;
}

bool writeRootFile(const std::string& p_strPath, const std::string& p_strText,
                   std::string& p_strError) {
    const std::string strTemp = p_strPath + ".tmp";
    // A leftover from an interrupted write would make O_EXCL fail below.
    unlink(strTemp.c_str());
    const int fd =
        open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        p_strError = failure("cannot create", strTemp);
        return false;
    }
    bool bOk = writeAll(fd, p_strText) && fsync(fd) == 0;
    if (!bOk) p_strError = failure("cannot write", strTemp);
    // close can still report a write error; the bOk test keeps an earlier message from being
    // overwritten.
    if (close(fd) != 0 && bOk) {
        p_strError = failure("cannot write", strTemp);
        bOk = false;
    }
    if (bOk && rename(strTemp.c_str(), p_strPath.c_str()) != 0) {
        p_strError = failure("cannot replace", p_strPath);
        bOk = false;
    }
    if (!bOk) unlink(strTemp.c_str());
    return bOk;
}

}  // namespace onvif
