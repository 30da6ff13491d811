/*
 * Builds reasons from one table: because() looks up the row, fillArgs() puts the arguments into
 * its English words, and the wrapping form adds the text of an inner reason.
 */
#include "Reason.h"

namespace sensorctl {

const std::vector<ReasonRow>& reasonTable() {
    static const std::vector<ReasonRow> kTable = {
#define SENSORCTL_REASON_ROW(p_name, p_code, p_english) {Why::p_name, p_code, p_english},
        SENSORCTL_REASONS(SENSORCTL_REASON_ROW)
#undef SENSORCTL_REASON_ROW
    };
    return kTable;
}

std::string fillArgs(const std::string& p_strPattern,
                     const std::map<std::string, std::string>& p_mapArgs) {
    std::string strOut;
    for (size_t nPos = 0; nPos < p_strPattern.size();) {
        const size_t nOpen = p_strPattern.find('{', nPos);
        const size_t nClose =
            nOpen == std::string::npos ? std::string::npos : p_strPattern.find('}', nOpen);
        if (nClose == std::string::npos) {
            strOut += p_strPattern.substr(nPos);
            break;
        }
        // A brace that names no argument ({"key", "value"}) is kept as written.
        const auto it = p_mapArgs.find(p_strPattern.substr(nOpen + 1, nClose - nOpen - 1));
        // Values go straight to the output and are not scanned again, so braces inside a value
        // stay as they are.
        strOut += p_strPattern.substr(nPos, nOpen - nPos);
        strOut +=
            it == p_mapArgs.end() ? p_strPattern.substr(nOpen, nClose - nOpen + 1) : it->second;
        nPos = nClose + 1;
    }
    return strOut;
}

Reason because(Why p_eWhy, std::map<std::string, std::string> p_mapArgs) {
    // Index and table order agree because both expand from SENSORCTL_REASONS.
    const ReasonRow& stRow = reasonTable()[(size_t)p_eWhy];
    Reason stReason;
    stReason.code = stRow.code;
    // The text is filled before the next line moves the arguments away.
    stReason.text = fillArgs(stRow.english, p_mapArgs);
    stReason.args = std::move(p_mapArgs);
    return stReason;
}

Reason because(Why p_eWhy, std::map<std::string, std::string> p_mapArgs, const Reason& p_stInner) {
    p_mapArgs["why"] = p_stInner.text;
    Reason stReason = because(p_eWhy, std::move(p_mapArgs));
    // "why" served the text alone; the inner reason itself is kept in its place.
    stReason.args.erase("why");
    stReason.inner.push_back(p_stInner);
    return stReason;
}

Reason said(const std::string& p_strText) {
    Reason stReason;
    stReason.text = p_strText;
    return stReason;
}

}  // namespace sensorctl
