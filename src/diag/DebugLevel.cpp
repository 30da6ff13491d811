#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "TXFile.h"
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

// Reports run on the host's threads and the sensor thread at once; each call
// stores what it read. Atomic word stores keep the exported plain types.
void storeSettings(int p_nLevel, bool p_bEnAssert) {
    __atomic_store_n(&g_nDebugLevel, p_nLevel, __ATOMIC_RELAXED);
    __atomic_store_n(&g_bEnAssert, p_bEnAssert, __ATOMIC_RELAXED);
}

}  // namespace

// Runs before every report, so it stays off the heap for the usual short
// lines, which fit a string's own buffer. The device root is fixed for the
// process, so the path is worked out once; it is never released, as reports
// may still run on other threads while the process ends. A path too long for
// the system fails the test below, as a missing file.
void updateDebugLevel() {
    static const std::string* const s_pSignPath =
        new std::string(sns_path("/mnt/mtd/sign/Debug.sign"));
    const char* szPath = s_pSignPath->c_str();
    if (access(szPath, F_OK) != 0) {
        storeSettings(1, false);
        return;
    }
    TXFile file;
    if (!sns_open_regular(file, szPath)) return;
    const std::string strLevel = TXFile::ReadOneLine(file.getFileHandle());
    const std::string strAssert = TXFile::ReadOneLine(file.getFileHandle());
    file.close();
    storeSettings(strLevel.empty() ? 1 : lineNumber(strLevel),
                  !strAssert.empty() && lineNumber(strAssert) != 0);
}
