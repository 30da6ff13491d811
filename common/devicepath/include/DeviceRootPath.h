// Every fixed device path ("/mnt/mtd/...", "/hd1/...", "/tmp/...") goes through
// here so that a development machine or a test can run in a device root of its
// own: with SENSOR_ROOT set and not empty, "/x" becomes "$SENSOR_ROOT/x".
#ifndef DEVICEROOTPATH_H
#define DEVICEROOTPATH_H

#include <stddef.h>

#include <string>

// Into a caller's buffer, for paths used on busy paths (no allocation).
// False, with an empty buffer, when the result does not fit.
bool sns_resolve_path(const char* p_szPath, char* p_szBuf, size_t p_nSize);
std::string sns_path(const char* p_szPath);

#endif
