#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "RtspServer.h"

namespace media {

namespace {

bool writableFolder(const std::string& p_strPath) {
    mkdir(p_strPath.c_str(), 0700);
    struct stat stInfo;
    return lstat(p_strPath.c_str(), &stInfo) == 0 && S_ISDIR(stInfo.st_mode) &&
           stInfo.st_uid == geteuid() && access(p_strPath.c_str(), W_OK) == 0;
}

}  // namespace

void pointGstRegistry() {
    const char* szSet = getenv("GST_REGISTRY");
    if (szSet && *szSet) return;
    std::string strCache;
    if (const char* szXdg = getenv("XDG_CACHE_HOME"); szXdg && *szXdg)
        strCache = szXdg;
    else if (const char* szHome = getenv("HOME"); szHome && *szHome)
        strCache = std::string(szHome) + "/.cache";
    std::string strFolder = strCache + "/sensorctl";
    // Another user's folder in /tmp is never used: it could hand us plugins to load.
    if (strCache.empty() || !writableFolder(strCache) || !writableFolder(strFolder))
        strFolder = "/tmp/sensorctl-gst-" + std::to_string(geteuid());
    if (!writableFolder(strFolder)) return;  // GStreamer then works without keeping one
    setenv("GST_REGISTRY", (strFolder + "/gst-registry.bin").c_str(), 1);
}

}  // namespace media
