#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "TXFile.h"
#include "diag/DebugSign.h"
#include "diag/DevicePath.h"
#include "sensor.h"

int g_nDebugLevel = 1;
bool g_bEnAssert = false;

namespace {

// strtol of a sign file line, held to the int range as on the camera's 32-bit
// long, so a huge level stays huge instead of wrapping negative.
int lineNumber(const std::string& p_strLine) {
    const long nValue = strtol(p_strLine.c_str(), nullptr, 10);
    if (nValue > INT_MAX) return INT_MAX;
    if (nValue < INT_MIN) return INT_MIN;
    return static_cast<int>(nValue);
}

// The device root is fixed for the process, so the path is worked out once;
// it is never released, as reports may still run on other threads while the
// process ends. A path too long for the system opens as a missing file.
const char* signPath() {
    static const std::string* const s_pSignPath =
        new std::string(sns_path("/mnt/mtd/sign/Debug.sign"));
    return s_pSignPath->c_str();
}

bool isMissing(int p_nErrno) {
    return ENOENT == p_nErrno || ENOTDIR == p_nErrno || ENAMETOOLONG == p_nErrno;
}

}  // namespace

// Runs before every report. The host's open is non-blocking and refuses
// anything but a regular file, so open, fstat, read and close are all the
// system calls a report makes; the lines stay off the heap, as the usual
// short ones fit a string's own buffer.
void sns_update_debug_level() {
    TXFile file;
    if (!file.open(signPath(), TXFile::modeRead)) {
        if (isMissing(errno)) sns_store_debug_settings(1, false);
        return;
    }
    const std::string strLevel = TXFile::ReadOneLine(file.getFileHandle());
    const std::string strAssert = TXFile::ReadOneLine(file.getFileHandle());
    file.close();
    sns_store_debug_settings(strLevel.empty() ? 1 : lineNumber(strLevel),
                             !strAssert.empty() && lineNumber(strAssert) != 0);
}

void updateDebugLevel() { sns_update_debug_level(); }
