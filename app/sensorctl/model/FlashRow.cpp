/*
 * Turns a scheme number into its file path and reads that file's whole records, giving nothing
 * when it is missing, too short or unreadable.
 */
#include "FlashRow.h"

#include <unistd.h>

#include "DeviceRootPath.h"
#include "SensorFile.h"

namespace sensorctl {

std::string schemePath(uint32_t p_nScheme) {
    return sns_path(
        ("/mnt/mtd/code/config_file/sensor" + std::to_string(p_nScheme) + ".cfg").c_str());
}

std::optional<std::vector<KeyVal>> flashRow(uint32_t p_nScheme) {
    std::string strPath = schemePath(p_nScheme);
    // getFileLen reports a missing file as a failed check.
    if (0 != access(strPath.c_str(), F_OK)) return {};
    const INT64 nLen = getFileLen(strPath.c_str());
    // The cast keeps the comparison signed, so a negative length ends here too.
    if (nLen < (INT64)sizeof(KeyVal)) return {};
    // The division rounds down: two and a half records give 2.
    std::vector<KeyVal> vecRow((size_t)(nLen / (INT64)sizeof(KeyVal)));
    if (keyValFromFile(strPath.data(), vecRow.data(), (u32)vecRow.size()) != 0) return {};
    return vecRow;
}

}  // namespace sensorctl
