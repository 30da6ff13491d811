#define SNS_UNIT "ISensorController.cpp"

#include "persist/SchemeFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "diag/DevicePath.h"
#include "SensorFile.h"
#include "diag/SensorReport.h"

namespace fs = std::filesystem;

namespace {

// The entries of p_objDir whose names match p_szPattern as the shell would
// expand it (names starting with a dot only match a pattern that does).
std::vector<fs::path> matchingEntries(const fs::path& p_objDir, const char* p_szPattern) {
    std::vector<fs::path> vecFound;
    std::error_code ec;
    for (fs::directory_iterator it(p_objDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (0 == fnmatch(p_szPattern, it->path().filename().c_str(), FNM_PERIOD))
            vecFound.push_back(it->path());
    }
    return vecFound;
}

}  // namespace

bool schemeFilePath(int p_nScheme, char* p_szBuf, size_t p_nSize) {
    char szFixed[256];
    snprintf(szFixed, sizeof(szFixed), "/mnt/mtd/code/config_file/sensor%d.cfg", p_nScheme);
    return SNS_ASSERT(sns_resolve_path(szFixed, p_szBuf, p_nSize), "szFixed(%s) p_nSize(%zu)\n",
                      szFixed, p_nSize);
}

int removeSchemeFiles() {
    int nFailed = 0;
    for (const fs::path& objConfigDir : matchingEntries(sns_path("/mnt/mtd/code/"), "config*")) {
        std::error_code ec;
        // As in the shell, "config*/" reaches through links to folders and skips files.
        if (!fs::is_directory(objConfigDir, ec)) continue;
        for (const fs::path& objEntry : matchingEntries(objConfigDir, "sensor*")) {
            // Like rm -rf: links are removed, never followed.
            fs::remove_all(objEntry, ec);
            if (ec) {
                SNS_WARN("%s: cannot remove %s: %s\n", SCHEME_FILES_RM_CMD, objEntry.c_str(),
                         ec.message().c_str());
                ++nFailed;
            }
        }
    }
    return nFailed;
}

bool writeResetMark() {
    std::string strPath = sns_path(SCHEME_FILES_RESET_MARK);
    char szMark[] = "reset";
    return saveToFile(&strPath[0], szMark, sizeof(szMark) - 1) > 0;
}

bool clearResetMark() {
    const std::string strPath = sns_path(SCHEME_FILES_RESET_MARK);
    if (0 != unlink(strPath.c_str())) return false;
    // The removal holds across a power cut only once the folder is on the medium.
    const int nDir =
        open(fs::path(strPath).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDir < 0) return false;
    const bool bSynced = 0 == fsync(nDir) || EINVAL == errno;
    close(nDir);
    return bSynced;
}

bool resetMarkPresent() { return 0 == access(sns_path(SCHEME_FILES_RESET_MARK).c_str(), F_OK); }
