/*
 * Cuts a text at a separator, scanning left to right without overlap: "aaa" split at "aa" gives ""
 * and "a".
 */
#include "StringHandler.h"

void StringHandler::split(const std::string& p_strText, std::vector<std::string>& p_vecParts,
                          const std::string& p_strSep) {
    p_vecParts.clear();
    // The search below would find an empty separator at nStart each time and never advance.
    if (p_strSep.empty()) {
        p_vecParts.push_back(p_strText);
        return;
    }
    size_t nStart = 0;
    for (;;) {
        const size_t nSep = p_strText.find(p_strSep, nStart);
        if (nSep == std::string::npos) break;
        p_vecParts.push_back(p_strText.substr(nStart, nSep - nStart));
        nStart = nSep + p_strSep.size();
    }
    p_vecParts.push_back(p_strText.substr(nStart));
}
