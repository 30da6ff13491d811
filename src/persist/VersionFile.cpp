// The layout version that wrote the scheme files: four bytes, little-endian.
#include "SensorFile.h"
#include "diag/DevicePath.h"

namespace {

const char* const kVersionFile = "/mnt/mtd/code/config_file/snsversion.cfg";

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
