/*
 * Reads a whole regular file into a string under a size limit. The public function checks the path
 * and owns the descriptor, while a helper examines and reads it, so that each outcome of the
 * helper passes through the one close. The caller's text is replaced only on success.
 */
#include "SmallFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// To be called straight after the failed call, while errno still holds its reason.
std::string systemError(const char* p_szWhat) {
    return std::string(p_szWhat) + " (" + strerror(errno) + ")";
}

bool readAll(int p_nFd, size_t p_nMaxSize, std::string& p_strText, std::string& p_strError) {
    struct stat st;
    if (fstat(p_nFd, &st) != 0) {
        p_strError = systemError("cannot read");
        return false;
    }
    // Asked of the open descriptor, not of the path, so the answer holds for the very file read
    // below.
    if (!S_ISREG(st.st_mode)) {
        p_strError = "not a regular file";
        return false;
    }
    std::string strText;
    char szChunk[4096];
    for (;;) {
        const ssize_t nGot = read(p_nFd, szChunk, sizeof(szChunk));
        if (nGot < 0 && errno == EINTR) continue;
        if (nGot < 0) {
            p_strError = systemError("cannot read");
            return false;
        }
        if (nGot == 0) break;
        // Checked while reading: the file may grow after the fstat.
        if (strText.size() + static_cast<size_t>(nGot) > p_nMaxSize) {
            // A file of exactly p_nMaxSize bytes still passes; one byte more ends here.
            p_strError = "larger than " + std::to_string(p_nMaxSize) + " bytes";
            return false;
        }
        strText.append(szChunk, static_cast<size_t>(nGot));
    }
    p_strText.swap(strText);
    return true;
}

}  // namespace

bool host_read_small_file(const char* p_szPath, size_t p_nMaxSize, std::string& p_strText,
                          std::string& p_strError) {
    if (!p_szPath || !*p_szPath) {
        p_strError = "no path given";
        return false;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hang the host.
    const int nFd = open(p_szPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0) {
        p_strError = systemError("cannot open");
        return false;
    }
    const bool bOk = readAll(nFd, p_nMaxSize, p_strText, p_strError);
    close(nFd);
    return bOk;
}
