// The scheme parameter files on flash: their names, their removal, the reset
// mark and what cut writes leave behind.
#ifndef SCHEMEFILES_H
#define SCHEMEFILES_H

#include <stddef.h>

struct SnsSite;

// The command text a removal stands for; reports name it.
#define SCHEME_FILES_RM_CMD "rm -rf /mnt/mtd/code/config*/sensor*"

// "/mnt/mtd/code/config_file/sensor<n>.cfg" under the device root. False, with
// a failed check and an empty buffer, when it does not fit.
bool schemeFilePath(int p_nScheme, char* p_szBuf, size_t p_nSize);

// Removes what SCHEME_FILES_RM_CMD would, without a shell: every entry matching
// "sensor*" in every folder matching "config*" under "/mnt/mtd/code/", folders
// recursively. Each entry that cannot be removed is reported; returns their number.
int removeSchemeFiles();

// Written before a factory reset removes the scheme files and removed once
// the factory files are in place; a start that finds it finishes the reset.
#define SCHEME_FILES_RESET_MARK "/mnt/mtd/code/config_file/factory_reset.mark"

enum class ResetMark {
    Absent,
    Set,      // a regular file, not a link, holding the mark's own text
    Foreign,  // anything else at the name: never a reason to reset
};

// The mark written whole (atomically), or removed for good; false on failure.
bool writeResetMark();
bool clearResetMark();
// What stands at the mark's name; for Foreign, p_pszKind names it ("a folder", ...).
ResetMark resetMarkState(const char** p_pszKind = nullptr);
bool resetMarkPresent();
// Reports, at error level, anything but a mark at the mark's name, and removes
// it when it can (a file, a link or an empty folder).
void dropForeignResetMark(const SnsSite& p_stSite, ResetMark p_eMark, const char* p_szKind);

// Removes the temporary files of the scheme, version and mark writers left in
// the scheme files' folder by cut writes, each with a report; nothing else there
// is touched.
void removeLeftoverTemporaries(const SnsSite& p_stSite);

#endif
