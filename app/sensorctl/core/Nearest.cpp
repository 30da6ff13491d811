#include "Nearest.h"

#include <algorithm>

namespace sensorctl {

namespace {

// Edits and swaps of two neighbours ("lsit" is one from "list").
size_t editDistance(const std::string& p_strA, const std::string& p_strB) {
    const size_t nCols = p_strB.size() + 1;
    std::vector<size_t> vecD((p_strA.size() + 1) * nCols);
    auto d = [&](size_t i, size_t j) -> size_t& { return vecD[i * nCols + j]; };
    for (size_t i = 0; i <= p_strA.size(); ++i) d(i, 0) = i;
    for (size_t j = 0; j <= p_strB.size(); ++j) d(0, j) = j;
    for (size_t i = 1; i <= p_strA.size(); ++i) {
        for (size_t j = 1; j <= p_strB.size(); ++j) {
            const size_t nCost = p_strA[i - 1] == p_strB[j - 1] ? 0 : 1;
            d(i, j) = std::min({d(i - 1, j) + 1, d(i, j - 1) + 1, d(i - 1, j - 1) + nCost});
            if (i > 1 && j > 1 && p_strA[i - 1] == p_strB[j - 2] && p_strA[i - 2] == p_strB[j - 1])
                d(i, j) = std::min(d(i, j), d(i - 2, j - 2) + 1);
        }
    }
    return d(p_strA.size(), p_strB.size());
}

}  // namespace

std::vector<std::string> nearestOf(const std::string& p_strText,
                                   const std::vector<std::string>& p_vecNames) {
    std::vector<std::pair<size_t, std::string>> vecScored;
    for (const std::string& strName : p_vecNames) {
        size_t nScore = editDistance(p_strText, strName);
        // A name that holds the text is as good as a near spelling.
        if (!p_strText.empty() && strName.find(p_strText) != std::string::npos)
            nScore = std::min<size_t>(nScore, 1);
        vecScored.emplace_back(nScore, strName);
    }
    std::sort(vecScored.begin(), vecScored.end());
    std::vector<std::string> vecOut;
    const size_t nLimit = std::max<size_t>(2, p_strText.size() / 2);
    for (const auto& entry : vecScored) {
        if (vecOut.size() == 3 || entry.first > nLimit) break;
        vecOut.push_back(entry.second);
    }
    return vecOut;
}

}  // namespace sensorctl
