#include "style/MergeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int writeAll(int p_nFd, const std::string& p_strText) {
    size_t nDone = 0;
    while (nDone < p_strText.size()) {
        const ssize_t nPut = write(p_nFd, p_strText.data() + nDone, p_strText.size() - nDone);
        if (nPut < 0 && EINTR == errno) continue;
        if (nPut <= 0) return nPut < 0 ? errno : EIO;
        nDone += static_cast<size_t>(nPut);
    }
    return 0;
}

}  // namespace

int merge_file_save(const std::string& p_strTarget, const std::string& p_strText) {
    // mkostemp fills in the string's own zero-terminated buffer.
    std::string strName = p_strTarget + ".XXXXXX";
    // mkstemp creates with O_EXCL, so a name planted in between is never opened.
    const int nFd = mkostemp(&strName[0], O_CLOEXEC);
    if (nFd < 0) return errno;
    // Readable as a plainly saved file would be.
    int nErr = 0 == fchmod(nFd, 0644) ? writeAll(nFd, p_strText) : errno;
    if (0 != close(nFd) && 0 == nErr) nErr = errno;
    if (0 == nErr && 0 != rename(strName.c_str(), p_strTarget.c_str())) nErr = errno;
    if (0 != nErr) unlink(strName.c_str());
    return nErr;
}
