/*
 * Turns bytes into two hex digits each, high half first, and back again.
 */
#include "Hex.h"

namespace sensorctl::presets {

std::string hex(const std::string& p_strBytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string strOut;
    // Unsigned, so that bytes from 0x80 up do not give a negative index.
    for (unsigned char c : p_strBytes) {
        strOut += kDigits[c >> 4];
        strOut += kDigits[c & 15];
    }
    return strOut;
}

bool unhex(const std::string& p_strHex, std::string& p_strBytes) {
    if (p_strHex.size() % 2) return false;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // Cleared after the length check; a bad digit later leaves the bytes decoded so far.
    p_strBytes.clear();
    for (size_t i = 0; i < p_strHex.size(); i += 2) {
        const int nHigh = digit(p_strHex[i]), nLow = digit(p_strHex[i + 1]);
        if (nHigh < 0 || nLow < 0) return false;
        p_strBytes += (char)(nHigh * 16 + nLow);
    }
    return true;
}

}  // namespace sensorctl::presets
