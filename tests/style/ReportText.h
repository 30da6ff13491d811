// What the reports of the style and configuration units look like on stdout.
#ifndef REPORTTEXT_H
#define REPORTTEXT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Stdout of one call.
inline std::string captureStdout(const std::function<void()>& p_fnCall) {
    ::testing::internal::CaptureStdout();
    p_fnCall();
    return ::testing::internal::GetCapturedStdout();
}

inline size_t countOf(const std::string& p_strText, const std::string& p_strPart) {
    size_t nCount = 0;
    for (size_t n = p_strText.find(p_strPart); n != std::string::npos;
         n = p_strText.find(p_strPart, n + p_strPart.size()))
        ++nCount;
    return nCount;
}

// The expression line of a failed check.
inline std::string failedCheck(const std::string& p_strExpr) {
    return p_strExpr + "   ~~~Assertion failed.\n";
}

// The detail line of a failed check, between its colour and reset sequences.
inline std::string checkDetail(const std::string& p_strDetail) {
    return "\33[0m\33[31m" + p_strDetail + "\33[0m";
}

inline size_t failedChecks(const std::string& p_strOut) {
    return countOf(p_strOut, "   ~~~Assertion failed.\n");
}

#endif
