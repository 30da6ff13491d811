/*
 * Builds the plain values that pass through Api: errors, givens and changes. A Given holds a
 * number or a text, and the presence of the number decides which one is read.
 */
#include "Api.h"

#include "Numbers.h"

namespace sensorctl {

Error failure(const std::string& p_strOp, const Reason& p_stWhy, int p_nResult) {
    return Error{p_strOp, "", p_stWhy.text, p_nResult, p_stWhy.text, p_stWhy};
}

Error keyFailure(const std::string& p_strOp, const std::string& p_strKey, const Reason& p_stWhy,
                 int p_nResult) {
    // The key goes in front of the message only; reason stays bare, so a client can show the two
    // apart.
    return Error{p_strOp, p_strKey, p_stWhy.text, p_nResult, p_strKey + ": " + p_stWhy.text,
                 p_stWhy};
}

Given given(const std::string& p_strText) { return Given{std::nullopt, p_strText}; }

Given given(int64_t p_nNumber) { return Given{p_nNumber, ""}; }

std::string shownText(const Given& p_stGiven) {
    return p_stGiven.number ? std::to_string(*p_stGiven.number) : p_stGiven.text;
}

bool parseGiven(const Given& p_stGiven, int64_t p_nMin, int64_t p_nMax, int64_t& p_nOut,
                Reason& p_stWhy) {
    // A text is parsed and a number only range-checked, against the same bounds; a number out of
    // range leaves p_nOut as it was.
    if (!p_stGiven.number) return parseNumber(p_stGiven.text, p_nMin, p_nMax, p_nOut, p_stWhy);
    if (!checkRange(*p_stGiven.number, p_nMin, p_nMax, p_stWhy)) return false;
    p_nOut = *p_stGiven.number;
    return true;
}

Change valuesChange(std::vector<KeyValue> p_vecValues, bool p_bKept) {
    Change stChange;
    stChange.kind = "values";
    stChange.params = std::move(p_vecValues);
    stChange.kept = p_bKept;
    return stChange;
}

Change reloadChange(const std::string& p_strWhy) {
    Change stChange;
    stChange.kind = "reload";
    stChange.why = p_strWhy;
    return stChange;
}

// Gives a list of no or one change, the form a SessionCall returns.
std::vector<Change> reloadWhen(bool p_bChanged, const std::string& p_strWhy) {
    if (!p_bChanged) return {};
    return {reloadChange(p_strWhy)};
}

}  // namespace sensorctl
