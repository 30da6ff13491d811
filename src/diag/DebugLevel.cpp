#include <limits.h>
#include <stdlib.h>

#include <string>

#include "TXFile.h"
#include "diag/DebugSign.h"
#include "diag/DevicePath.h"
#include "diag/RegularFile.h"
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

}  // namespace

// The device root is fixed for the process, so the path is worked out once;
// it is never released, as reports may still run on other threads while the
// process ends. A path too long for the system fails the existence test, as a
// missing file.
const char* sns_debug_sign_path() {
    static const std::string* const s_pSignPath =
        new std::string(sns_path("/mnt/mtd/sign/Debug.sign"));
    return s_pSignPath->c_str();
}

// Runs on every report that finds the file, so it stays off the heap for the
// usual short lines, which fit a string's own buffer.
void sns_read_debug_sign(const char* p_szPath) {
    TXFile file;
    if (!sns_open_regular(file, p_szPath)) return;
    const std::string strLevel = TXFile::ReadOneLine(file.getFileHandle());
    const std::string strAssert = TXFile::ReadOneLine(file.getFileHandle());
    file.close();
    sns_store_debug_settings(strLevel.empty() ? 1 : lineNumber(strLevel),
                             !strAssert.empty() && lineNumber(strAssert) != 0);
}

void updateDebugLevel() { sns_update_debug_level(); }
