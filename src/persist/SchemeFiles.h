// The scheme parameter files on flash: their names and their removal.
#ifndef SCHEMEFILES_H
#define SCHEMEFILES_H

#include <stddef.h>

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

// The mark written whole (atomically), or removed for good; false on failure.
bool writeResetMark();
bool clearResetMark();
bool resetMarkPresent();

#endif
