// The small files ONVIF keeps in the device root (its users, its device
// settings): read only as regular files of a bounded size, and replaced
// whole by a private file renamed over the old one.
#ifndef ONVIF_ROOTFILE_H
#define ONVIF_ROOTFILE_H

#include <string>

namespace onvif {

constexpr size_t kMaxRootFileBytes = 64 * 1024;

enum class FileRead { Read, Missing, Failed };

// p_bPrivate: a file that others may read is refused, as one holding secrets must be.
FileRead readRootFile(const std::string& p_strPath, bool p_bPrivate, std::string& p_strText,
                      std::string& p_strError);
// Mode 0600, flushed to flash before it replaces the file.
bool writeRootFile(const std::string& p_strPath, const std::string& p_strText,
                   std::string& p_strError);

}  // namespace onvif

#endif
