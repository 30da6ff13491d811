#include "DeviceRootPath.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The root as set now, without its trailing '/'s so that "/x" joins with one
// separator; null when unset or empty.
const char* deviceRoot(size_t* p_pnLen) {
    const char* szRoot = getenv("SENSOR_ROOT");
    if (!szRoot || !*szRoot) return nullptr;
    size_t nLen = strlen(szRoot);
    while (nLen > 0 && szRoot[nLen - 1] == '/') --nLen;
    *p_pnLen = nLen;
    return szRoot;
}

}  // namespace

bool sns_resolve_path(const char* p_szPath, char* p_szBuf, size_t p_nSize) {
    if (!p_szBuf || p_nSize == 0) return false;
    p_szBuf[0] = '\0';
    if (!p_szPath) return false;
    size_t nRootLen = 0;
    const char* szRoot = deviceRoot(&nRootLen);
    const size_t nPathLen = strlen(p_szPath);
    if (nRootLen + nPathLen >= p_nSize) return false;
    if (szRoot) memcpy(p_szBuf, szRoot, nRootLen);
    memcpy(p_szBuf + nRootLen, p_szPath, nPathLen + 1);
    return true;
}

std::string sns_path(const char* p_szPath) {
    if (!p_szPath) return std::string();
    size_t nRootLen = 0;
    const char* szRoot = deviceRoot(&nRootLen);
    std::string strPath = szRoot ? std::string(szRoot, nRootLen) : std::string();
    return strPath += p_szPath;
}
