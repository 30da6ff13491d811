// What a start finds in the version file, against the module's own layout version.
#ifndef VERSIONSTATE_H
#define VERSIONSTATE_H

#include "SensorTypes.h"

// The file that names the layout of the scheme files; reports name it so.
#define VERSION_FILE_PATH "/mnt/mtd/code/config_file/snsversion.cfg"

enum class VersionState {
    Match,        // the module's own layout
    FirstStart,   // no version file and no scheme file
    Unread,       // cannot be read, while a version file or a scheme file exists
    NotAVersion,  // four bytes no module writes
    Other,        // another layout's version
};

// The stored version, read into p_nStored (left as it is unless a whole one
// was read), against p_nModule; the first p_nSchemeSum scheme files tell a
// first start from a lost version file.
VersionState findVersion(u32 p_nModule, u32 p_nSchemeSum, u32& p_nStored);

#endif
