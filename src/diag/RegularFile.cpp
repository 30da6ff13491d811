/*
 * Opens a file for reading only when both its path and then the opened handle test as regular.
 */
#include "diag/RegularFile.h"

#include <sys/stat.h>

namespace {

bool isRegular(const struct stat& p_rStat) { return S_ISREG(p_rStat.st_mode); }

}  // namespace

bool sns_open_regular(TXFile& p_rFile, const char* p_szPath) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes.
    if (!p_szPath || stat(p_szPath, &st) != 0 || !isRegular(st)) return false;
    if (!p_rFile.open(p_szPath, TXFile::modeRead)) return false;
    // fstat tests the file actually opened, whatever the path names by now.
    if (fstat(p_rFile.getFileHandle(), &st) != 0 || !isRegular(st)) {
        p_rFile.close();
        return false;
    }
    return true;
}
