// What the reports of the style, persist and configuration units look like on stdout.
#ifndef REPORTTEXT_H
#define REPORTTEXT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestText.h"

// Stdout of one call.
inline std::string captureStdout(const std::function<void()>& p_fnCall) {
    ::testing::internal::CaptureStdout();
    p_fnCall();
    return ::testing::internal::GetCapturedStdout();
}

// The expression line of a failed check.
inline std::string failedCheck(const std::string& p_strExpr) {
    return p_strExpr + "   ~~~Assertion failed.\n";
}

// The detail line of a failed check, between its colour and reset sequences.
inline std::string checkDetail(const std::string& p_strDetail) {
    return "\33[0m\33[31m" + p_strDetail + "\33[0m";
}

// Whether a failed check of the expression was made in the function: its
// expression line follows the header that names the function.
inline bool failedCheckIn(const std::string& p_strOut, const std::string& p_strFunc,
                          const std::string& p_strExpr) {
    const std::string strHeader = "[sensor assert] file:SensorFile.cpp fun:" + p_strFunc + " line:";
    for (size_t n = p_strOut.find(strHeader); n != std::string::npos;
         n = p_strOut.find(strHeader, n + 1)) {
        const size_t nEnd = p_strOut.find('\n', n);
        if (nEnd != std::string::npos &&
            p_strOut.compare(nEnd + 1, failedCheck(p_strExpr).size(), failedCheck(p_strExpr)) == 0)
            return true;
    }
    return false;
}

inline size_t failedChecks(const std::string& p_strOut) {
    return countOf(p_strOut, "   ~~~Assertion failed.\n");
}

#endif
