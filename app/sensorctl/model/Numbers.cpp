#include "Numbers.h"

#include <errno.h>
#include <stdlib.h>

namespace sensorctl {

bool parseNumber(const std::string& p_strText, int64_t p_nMin, int64_t p_nMax, int64_t& p_nOut,
                 std::string& p_strWhy) {
    const std::string strQuoted = "\"" + p_strText + "\"";
    size_t nPos = 0;
    bool bNegative = false;
    if (nPos < p_strText.size() && (p_strText[nPos] == '-' || p_strText[nPos] == '+'))
        bNegative = p_strText[nPos++] == '-';
    int nBase = 10;
    if (p_strText.compare(nPos, 2, "0x") == 0 || p_strText.compare(nPos, 2, "0X") == 0) {
        nBase = 16;
        nPos += 2;
    }
    const std::string strDigits = p_strText.substr(nPos);
    // strtoull alone would take blanks, signs and a bare "0x"; only digits may follow.
    const char* szAllowed = nBase == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (strDigits.empty() || strDigits.find_first_not_of(szAllowed) != std::string::npos) {
        p_strWhy = strQuoted + " is not a number";
        return false;
    }
    errno = 0;
    const unsigned long long nMagnitude = strtoull(strDigits.c_str(), nullptr, nBase);
    const std::string strRange = std::to_string(p_nMin) + ".." + std::to_string(p_nMax);
    if (errno == ERANGE || nMagnitude > (unsigned long long)INT64_MAX) {
        p_strWhy = strQuoted + " is out of range " + strRange;
        return false;
    }
    const int64_t nValue = bNegative ? -(int64_t)nMagnitude : (int64_t)nMagnitude;
    if (nValue < p_nMin || nValue > p_nMax) {
        p_strWhy = p_strText + " is out of range " + strRange;
        return false;
    }
    p_nOut = nValue;
    return true;
}

bool checkRange(int64_t p_nValue, int64_t p_nMin, int64_t p_nMax, std::string& p_strWhy) {
    if (p_nValue >= p_nMin && p_nValue <= p_nMax) return true;
    p_strWhy = std::to_string(p_nValue) + " is out of range " + std::to_string(p_nMin) + ".." +
               std::to_string(p_nMax);
    return false;
}

}  // namespace sensorctl
