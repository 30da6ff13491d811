/*
 * Turns typed text into a bounded number and checks ready numbers against the same kind of bounds;
 * either way a refusal is a Reason built by because().
 */
#include "Numbers.h"

#include <errno.h>
#include <stdlib.h>

namespace sensorctl {

bool parseNumber(const std::string& p_strText, int64_t p_nMin, int64_t p_nMax, int64_t& p_nOut,
                 Reason& p_stWhy) {
    size_t nPos = 0;
    bool bNegative = false;
    if (nPos < p_strText.size() && (p_strText[nPos] == '-' || p_strText[nPos] == '+'))
        bNegative = p_strText[nPos++] == '-';
    int nBase = 10;
    // nPos is at most the text's length, so compare() does not throw for an empty text or a lone
    // sign; both fail below for want of digits.
    if (p_strText.compare(nPos, 2, "0x") == 0 || p_strText.compare(nPos, 2, "0X") == 0) {
        nBase = 16;
        nPos += 2;
    }
    const std::string strDigits = p_strText.substr(nPos);
    // strtoull alone would take blanks, signs and a bare "0x"; only digits may follow.
    const char* szAllowed = nBase == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (strDigits.empty() || strDigits.find_first_not_of(szAllowed) != std::string::npos) {
        p_stWhy = because(Why::NotNumber, {{"text", p_strText}});
        return false;
    }
    errno = 0;
    const unsigned long long nMagnitude = strtoull(strDigits.c_str(), nullptr, nBase);
    const auto outOfRange = [&](const std::string& p_strShown) {
        p_stWhy = because(Why::OutOfRange, {{"value", p_strShown},
                                            {"min", std::to_string(p_nMin)},
                                            {"max", std::to_string(p_nMax)}});
        return false;
    };
    // strtoull reports overflow through errno alone, hence the reset above. Bounding the magnitude
    // here keeps the cast and the negation below from overflowing.
    if (errno == ERANGE || nMagnitude > (unsigned long long)INT64_MAX)
        return outOfRange("\"" + p_strText + "\"");
    // "-0x10" skips the sign and the prefix, reads "10" as 16 and gives -16.
    const int64_t nValue = bNegative ? -(int64_t)nMagnitude : (int64_t)nMagnitude;
    if (nValue < p_nMin || nValue > p_nMax) return outOfRange(p_strText);
    // Written on success alone, so a refused text leaves the caller's value as it was.
    p_nOut = nValue;
    return true;
}

bool checkRange(int64_t p_nValue, int64_t p_nMin, int64_t p_nMax, Reason& p_stWhy) {
    if (p_nValue >= p_nMin && p_nValue <= p_nMax) return true;
    p_stWhy = because(Why::OutOfRange, {{"value", std::to_string(p_nValue)},
                                        {"min", std::to_string(p_nMin)},
                                        {"max", std::to_string(p_nMax)}});
    return false;
}

}  // namespace sensorctl
