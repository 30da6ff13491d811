/*
 * Reads a whole tree into a map, so two snapshots compare equal only if paths and bytes match;
 * empty folders leave no trace, and a missing folder throws.
 */
#include "TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::map<std::string, std::string> snapshotTree(const std::string& p_strDir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> mapFiles;
    for (const auto& entry : fs::recursive_directory_iterator(p_strDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        mapFiles[fs::relative(entry.path(), p_strDir).string()] = text.str();
    }
    return mapFiles;
}
