// Builds scheme file paths, deletes scheme files and leftover temporaries, and keeps the factory
// reset mark. Fixed device paths go through sns_path or sns_resolve_path before the file system is
// touched. The folder walks share one listing helper, which yields nothing for a missing folder,
// so a walk over one simply does no work. The mark's state lives only on flash: it is read afresh
// on each query, and its exact bytes tell a real mark from anything else at that name.
#define SNS_UNIT "ISensorController.cpp"

#include "persist/SchemeFiles.h"

#include <errno.h>
#include <fnmatch.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "SensorFile.h"
#include "TXFile.h"
#include "diag/DevicePath.h"
#include "diag/SensorReport.h"
#include "persist/AtomicFile.h"

namespace {

const char kConfigDir[] = "/mnt/mtd/code/config_file/";
const char kMarkText[] = "reset";

// The names in p_strDir, as TXFile::listFolder gives them; none when it is no folder.
std::vector<std::string> entriesOf(const std::string& p_strDir) {
    std::vector<std::string> vecNames;
    TXFile::listFolder(p_strDir.c_str(), vecNames);
    return vecNames;
}

// Whether p_strName matches p_szPattern as the shell would expand it (a name
// starting with a dot only matches a pattern that does).
bool shellMatches(const char* p_szPattern, const std::string& p_strName) {
    return 0 == fnmatch(p_szPattern, p_strName.c_str(), FNM_PERIOD);
}

// Out of line: the three folder walks share it.
std::string pathIn(const std::string& p_strDir, const std::string& p_strName) {
    return p_strDir + "/" + p_strName;
}

// Like rm -rf: links are removed, never followed; a folder goes with all it holds.
bool removeTree(const std::string& p_strPath) {
    // A plain remove comes first, so files, links and empty folders need no listing. Only an errno
    // saying "not empty" leads on to the recursion; it must be read before another call can change
    // it.
    if (TXFile::remove(p_strPath.c_str())) return true;
    if (ENOTEMPTY != errno && EEXIST != errno) return false;
    std::vector<std::string> vecNames;
    if (!TXFile::listFolder(p_strPath.c_str(), vecNames)) return false;
    bool bAll = true;
    // The recursive call stands left of && so that it runs even after an earlier failure: one
    // stubborn entry does not keep its siblings from being removed.
    for (const std::string& strName : vecNames)
        bAll = removeTree(pathIn(p_strPath, strName)) && bAll;
    return bAll && TXFile::remove(p_strPath.c_str());
}

// The targets of the module's atomic writers in the scheme files' folder.
bool isWriterTarget(std::string_view p_strName) {
    if ("snsversion.cfg" == p_strName || "factory_reset.mark" == p_strName) return true;
    // "sensor<n>.cfg", n in decimal.
    const char* const pName = p_strName.data();
    const size_t nSize = p_strName.size();
    // "sensor" and ".cfg" take 10 characters, so a longer name has at least one character between
    // them and both compares stay inside it. For "sensor12.cfg", 12 long, the loop checks places 6
    // and 7.
    if (nSize <= 10 || 0 != memcmp(pName, "sensor", 6) || 0 != memcmp(pName + nSize - 4, ".cfg", 4))
        return false;
    for (size_t i = 6; i < nSize - 4; ++i)
        if (pName[i] < '0' || pName[i] > '9') return false;
    return true;
}

// Called once the mark's own text has been ruled out, which is why a regular file is named by its
// "other content".
const char* kindOf(const struct stat& p_stStat) {
    if (S_ISDIR(p_stStat.st_mode)) return "a folder";
    if (S_ISFIFO(p_stStat.st_mode)) return "a FIFO";
    if (S_ISLNK(p_stStat.st_mode)) return "a symbolic link";
    if (S_ISREG(p_stStat.st_mode)) return "a file of other content";
    return "a special file";
}

bool holdsMarkText(const std::string& p_strPath) {
    TXFile file;
    // One byte more than the text with its terminator, so a longer file shows itself: "reset" must
    // read as exactly 5 bytes, while "reset" and a newline gives 6 and is refused. A read result
    // of -1 becomes a huge size_t and fails the same compare.
    char aText[sizeof(kMarkText) + 1];
    return file.open(p_strPath.c_str(), TXFile::modeRead | TXFile::modeNoFollow) &&
           sizeof(kMarkText) - 1 == (size_t)file.read(aText, sizeof(aText)) &&
           0 == memcmp(aText, kMarkText, sizeof(kMarkText) - 1);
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
    const std::string strCode = sns_path("/mnt/mtd/code");
    for (const std::string& strConfig : entriesOf(strCode)) {
        if (!shellMatches("config*", strConfig)) continue;
        // As in the shell, "config*/" reaches through links to folders and skips files.
        const std::string strConfigDir = pathIn(strCode, strConfig);
        for (const std::string& strName : entriesOf(strConfigDir)) {
            if (!shellMatches("sensor*", strName)) continue;
            const std::string strEntry = pathIn(strConfigDir, strName);
            // A folder that cannot be fully removed counts as one failure, however many entries
            // inside it remain.
            if (removeTree(strEntry)) continue;
            SNS_WARN("%s: cannot remove %s: %s\n", SCHEME_FILES_RM_CMD, strEntry.c_str(),
                     strerror(errno));
            ++nFailed;
        }
    }
    return nFailed;
}

bool writeResetMark() {
    std::string strPath = sns_path(SCHEME_FILES_RESET_MARK);
    char szMark[] = "reset";
    // Writes 5 bytes, without the terminator; with it the file would fail the length test in
    // holdsMarkText and read as Foreign.
    return saveToFile(&strPath[0], szMark, sizeof(szMark) - 1) > 0;
}

bool clearResetMark() { return TXFile::remove(sns_path(SCHEME_FILES_RESET_MARK).c_str()); }

// p_pszKind is written only when the answer is Foreign. An lstat error other than ENOENT is also
// Foreign, so a name that cannot be examined does not pass for an absent mark.
ResetMark resetMarkState(const char** p_pszKind) {
    const std::string strPath = sns_path(SCHEME_FILES_RESET_MARK);
    struct stat st;
    const char* szKind = "a name that cannot be looked at";
    if (0 == lstat(strPath.c_str(), &st)) {
        // The type is tested before the open, so a FIFO at this name is not opened, which could
        // block waiting for a writer.
        if (S_ISREG(st.st_mode) && holdsMarkText(strPath)) return ResetMark::Set;
        szKind = kindOf(st);
    } else if (ENOENT == errno) {
        return ResetMark::Absent;
    }
    if (p_pszKind) *p_pszKind = szKind;
    return ResetMark::Foreign;
}

bool resetMarkPresent() { return ResetMark::Set == resetMarkState(); }

// The removal does not look at p_eMark, so a call with Set would delete a genuine mark. It comes
// before the report because the text states its outcome.
void dropForeignResetMark(const SnsSite& p_stSite, ResetMark p_eMark, const char* p_szKind) {
    const bool bRemoved = clearResetMark();
    SNS_ASSERT_AT(p_stSite, ResetMark::Foreign != p_eMark,
                  "%s is %s, not a reset mark: no reset is finished, and it is %s\n",
                  SCHEME_FILES_RESET_MARK, p_szKind,
                  bRemoved ? "removed" : "left in place (it cannot be removed)");
}

void removeLeftoverTemporaries(const SnsSite& p_stSite) {
    const std::string strDir = sns_path(kConfigDir);
    for (const std::string& strName : entriesOf(strDir)) {
        // "sensor3.cfg.tmp.812-0" yields "sensor3.cfg" and matches; a name that is no temporary
        // yields an empty view and is left alone. The test goes by name only, so this must not run
        // while a writer is still at work in the folder.
        const bool bLeftover = isWriterTarget(AtomicFile::targetOfTemporary(strName));
        if (!bLeftover) continue;
        // Relies on the slash that ends kConfigDir; pathIn would add a second one.
        const std::string strPath = strDir + strName;
        const bool bRemoved = TXFile::remove(strPath.c_str());
        // Saved at once, since building the report may change errno.
        const int nErr = errno;
        SNS_ASSERT_AT(p_stSite, !bLeftover,
                      "%s: a temporary file of a write that was cut short, %s%s\n", strPath.c_str(),
                      bRemoved ? "removed" : "cannot be removed: ", bRemoved ? "" : strerror(nErr));
    }
}
