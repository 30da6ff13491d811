// Linked into the targets that run with no debug sign file. Every report
// first tests whether the sign file exists, and a file system in memory looks
// a missing name up afresh each time: half of each run went there. Here that
// one test is answered at once; every other path goes to the system.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char kSignTail[] = "/mnt/mtd/sign/Debug.sign";

bool isSignFile(const char* p_szPath) {
    const size_t nLen = p_szPath ? strlen(p_szPath) : 0;
    const size_t nTail = sizeof(kSignTail) - 1;
    return nLen >= nTail && 0 == strcmp(p_szPath + nLen - nTail, kSignTail);
}

}  // namespace

extern "C" int access(const char* p_szPath, int p_nMode) {
    if (isSignFile(p_szPath)) {
        errno = ENOENT;
        return -1;
    }
    return (int)syscall(SYS_faccessat, AT_FDCWD, p_szPath, p_nMode, 0);
}
