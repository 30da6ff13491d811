#define SNS_UNIT "SensorFile.cpp"
#include <stdlib.h>
#include <string.h>

#include "SensorFile.h"
#include "diag/SensorReport.h"

// One text for both readers' cuts; a macro keeps the format checked.
#define FIELD_CUT_FMT "detail field %s value longer than %u characters, cut\n"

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

// The value into a buffer of p_nValSize bytes, cut to fit and terminated;
// false when it had to be cut. The cut is reported by the reader the caller
// called, so that the report names it.
bool copyValue(const char* p_szValue, size_t p_nLen, char* p_szVal, u32 p_nValSize) {
    const bool bFits = p_nLen <= p_nValSize - 1;
    if (!bFits) p_nLen = p_nValSize - 1;
    memcpy(p_szVal, p_szValue, p_nLen);
    p_szVal[p_nLen] = '\0';
    return bFits;
}

}  // namespace

int getDetailFieldToStr(const char* p_szDetail, const char* p_szName, char* p_szVal,
                        u32 p_nValSize) {
    if (!p_szDetail || !p_szName || !p_szVal || p_nValSize == 0) return -1;
    const char* szValue = nullptr;
    size_t nLen = 0;
    if (!findField(p_szDetail, p_szName, &szValue, &nLen)) return -1;
    if (!copyValue(szValue, nLen, p_szVal, p_nValSize))
        SNS_WARN(FIELD_CUT_FMT, p_szName, p_nValSize - 1);
    return 0;
}

int getDetailFieldTou32(const char* p_szDetail, const char* p_szName, u32* p_pnVal) {
    if (!p_szDetail || !p_szName || !p_pnVal) return -1;
    const char* szValue = nullptr;
    size_t nLen = 0;
    if (!findField(p_szDetail, p_szName, &szValue, &nLen)) return -1;
    char szVal[SENSOR_FIELD_VALUE_LEN] = {0};
    if (!copyValue(szValue, nLen, szVal, sizeof(szVal)))
        SNS_WARN(FIELD_CUT_FMT, p_szName, static_cast<u32>(sizeof(szVal) - 1));
    // Converted as a signed number and stored as its 32-bit image.
    *p_pnVal = static_cast<u32>(strtol(szVal, nullptr, 10));
    return 0;
}
