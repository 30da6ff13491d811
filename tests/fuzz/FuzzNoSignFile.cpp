// Linked into the targets that run with no debug sign file. Every report
// first opens the sign file, which is its existence test, and a file system
// in memory looks a missing name up afresh each time: half of each run went
// there. Here that one open is answered at once; every other open goes to
// the system. The host's TXFile opens through open64, as its build takes
// 64-bit offsets.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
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

extern "C" int open64(const char* p_szPath, int p_nFlags, ...) {
    if (isSignFile(p_szPath)) {
        errno = ENOENT;
        return -1;
    }
    mode_t nMode = 0;
    if (p_nFlags & (O_CREAT | O_TMPFILE)) {
        va_list vaArgs;
        va_start(vaArgs, p_nFlags);
        nMode = va_arg(vaArgs, mode_t);
        va_end(vaArgs);
    }
    return (int)syscall(SYS_openat, AT_FDCWD, p_szPath, p_nFlags | O_LARGEFILE, nMode);
}
