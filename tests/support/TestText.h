// Texts for test inputs and failure messages.
#ifndef TESTTEXT_H
#define TESTTEXT_H

#include <stdio.h>

#include <string>

// The text with its control and non-ASCII bytes as \xNN.
inline std::string printable(const std::string& p_strText) {
    std::string strOut;
    for (unsigned char c : p_strText) {
        if (c >= 32 && c < 127) {
            strOut += static_cast<char>(c);
        } else {
            char szHex[8];
            snprintf(szHex, sizeof(szHex), "\\x%02x", c);
            strOut += szHex;
        }
    }
    return strOut;
}

// How often the part stands in the text, not overlapping.
inline size_t countOf(const std::string& p_strText, const std::string& p_strPart) {
    size_t nCount = 0;
    for (size_t n = p_strText.find(p_strPart); n != std::string::npos;
         n = p_strText.find(p_strPart, n + p_strPart.size()))
        ++nCount;
    return nCount;
}

inline std::string repeat(const std::string& p_strUnit, int p_nTimes) {
    std::string str;
    for (int i = 0; i < p_nTimes; ++i) str += p_strUnit;
    return str;
}

// p_nLevels elements, each inside the one before.
inline std::string nestedXml(int p_nLevels) {
    return repeat("<a>", p_nLevels) + repeat("</a>", p_nLevels);
}

#endif
