// The layout version that wrote the scheme files: four bytes, little-endian.
#include <unistd.h>

#include "SensorFile.h"
#include "diag/DevicePath.h"
#include "persist/SchemeFiles.h"
#include "persist/VersionState.h"

namespace {

const char* const kVersionFile = VERSION_FILE_PATH;
const u32 kMaxLayoutVersion = 0xFFFF;

bool anySchemeFile(u32 p_nSchemeSum) {
    char szPath[256];
    for (u32 i = 0; i < p_nSchemeSum; ++i)
        if (schemeFilePath((int)i, szPath, sizeof(szPath)) && 0 == access(szPath, F_OK))
            return true;
    return false;
}

}  // namespace

int setVersion(u32 p_nVersion) {
    std::string strPath = sns_path(kVersionFile);
    u32 nVersion = p_nVersion;
    return saveToFile(&strPath[0], reinterpret_cast<char*>(&nVersion), sizeof(nVersion)) > 0 ? 0
                                                                                             : -1;
}

// The caller's number changes only when the whole version was read.
int getVersion(u32* p_pnVersion) {
    if (!p_pnVersion) return -1;
    u32 nVersion = 0;
    if (loadFromFile(sns_path(kVersionFile).c_str(), reinterpret_cast<char*>(&nVersion),
                     sizeof(nVersion)) <= 0)
        return -1;
    *p_pnVersion = nVersion;
    return 0;
}

VersionState findVersion(u32 p_nModule, u32 p_nSchemeSum, u32& p_nStored) {
    const bool bRead = SNS_SUCCESS == getVersion(&p_nStored);
    if (bRead && p_nStored == p_nModule) return VersionState::Match;
    if (!bRead)
        return 0 != access(sns_path(kVersionFile).c_str(), F_OK) && !anySchemeFile(p_nSchemeSum)
                   ? VersionState::FirstStart
                   : VersionState::Unread;
    // Layout versions count up from 1; four bytes beyond any of them are damage, not a layout.
    return 0 < p_nStored && p_nStored <= kMaxLayoutVersion ? VersionState::Other
                                                           : VersionState::NotAVersion;
}
