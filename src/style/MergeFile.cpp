#define SNS_UNIT "SensorFile.cpp"
#include "style/MergeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <ctype.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "TXFile.h"
#include "diag/SensorReport.h"

namespace {

// The suffix mkostemp puts in place of "XXXXXX".
const char kTempSuffix[] = ".XXXXXX";
const size_t kTempSuffixLen = sizeof(kTempSuffix) - 1;

bool isTemporaryOf(const std::string& p_strName, const std::string& p_strBase) {
    if (p_strName.size() != p_strBase.size() + kTempSuffixLen ||
        0 != p_strName.compare(0, p_strBase.size(), p_strBase) ||
        '.' != p_strName[p_strBase.size()])
        return false;
    for (size_t i = p_strBase.size() + 1; i < p_strName.size(); ++i)
        if (!isalnum(static_cast<unsigned char>(p_strName[i]))) return false;
    return true;
}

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
    std::string strName = p_strTarget + kTempSuffix;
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

void merge_file_leftovers(const SnsSite& p_stSite, const std::string& p_strTarget) {
    const size_t nSlash = p_strTarget.rfind('/');
    const std::string strDir = std::string::npos == nSlash ? "." : p_strTarget.substr(0, nSlash);
    const std::string strBase = p_strTarget.substr(std::string::npos == nSlash ? 0 : nSlash + 1);
    std::vector<std::string> vecNames;
    TXFile::listFolder(strDir.c_str(), vecNames);
    for (const std::string& strName : vecNames) {
        const bool bLeftover = isTemporaryOf(strName, strBase);
        if (!bLeftover) continue;
        const std::string strPath = strDir + "/" + strName;
        struct stat st;
        const bool bRegular = 0 == lstat(strPath.c_str(), &st) && S_ISREG(st.st_mode);
        const bool bRemoved = bRegular && 0 == unlink(strPath.c_str());
        const int nErr = errno;
        SNS_ASSERT_AT(p_stSite, !bLeftover,
                      "%s: a temporary file of a merge that was cut short, %s%s\n", strPath.c_str(),
                      bRemoved   ? "removed"
                      : bRegular ? "cannot be removed: "
                                 : "not a file, left alone",
                      bRemoved || !bRegular ? "" : strerror(nErr));
    }
}
