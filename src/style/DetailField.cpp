#define SNS_UNIT "SensorFile.cpp"
#include <stdlib.h>
#include <string.h>

#include "SensorFile.h"
#include "diag/SensorReport.h"

namespace {

// A field reads "name=value)": the value runs from the first "=" after the
// name to the first ")" after that "=".
bool findField(const char* p_szDetail, const char* p_szName, const char** p_pszValue,
               size_t* p_pnLen) {
    const char* szName = strstr(p_szDetail, p_szName);
    if (!szName) return false;
    const char* szEqual = strchr(szName, '=');
    if (!szEqual) return false;
    const char* szEnd = strchr(szEqual + 1, ')');
    if (!szEnd) return false;
    *p_pszValue = szEqual + 1;
    *p_pnLen = static_cast<size_t>(szEnd - *p_pszValue);
    return true;
}

// The field's value into a buffer of p_nValSize bytes, cut to fit and
// terminated; a cut is reported in the name of the reader that was asked.
int readField(const SnsSite& p_stSite, const char* p_szDetail, const char* p_szName, char* p_szVal,
              u32 p_nValSize) {
    const char* szValue = nullptr;
    size_t nLen = 0;
    if (!findField(p_szDetail, p_szName, &szValue, &nLen)) return -1;
    if (nLen > p_nValSize - 1) {
        SNS_WARN_AT(p_stSite, "detail field %s value longer than %u characters, cut\n", p_szName,
                    p_nValSize - 1);
        nLen = p_nValSize - 1;
    }
    memcpy(p_szVal, szValue, nLen);
    p_szVal[nLen] = '\0';
    return 0;
}

}  // namespace

int getDetailFieldToStr(const char* p_szDetail, const char* p_szName, char* p_szVal,
                        u32 p_nValSize) {
    if (!p_szDetail || !p_szName || !p_szVal || p_nValSize == 0) return -1;
    return readField(SNS_SITE, p_szDetail, p_szName, p_szVal, p_nValSize);
}

int getDetailFieldTou32(const char* p_szDetail, const char* p_szName, u32* p_pnVal) {
    if (!p_szDetail || !p_szName || !p_pnVal) return -1;
    char szVal[SENSOR_FIELD_VALUE_LEN] = {0};
    if (0 != readField(SNS_SITE, p_szDetail, p_szName, szVal, sizeof(szVal))) return -1;
    // Converted as a signed number and stored as its 32-bit image.
    *p_pnVal = static_cast<u32>(strtol(szVal, nullptr, 10));
    return 0;
}
