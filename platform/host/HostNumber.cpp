/*
 * Checks the form of the text before its range, and writes p_nValue only on success.
 */
#include "HostNumber.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

bool host_parse_int(const std::string& p_strText, int& p_nValue) {
    const size_t nDigits = !p_strText.empty() && (p_strText[0] == '+' || p_strText[0] == '-');
    // strtol alone would accept leading blanks and trailing text; a lone "-" has size 1 and fails
    // here too.
    if (p_strText.size() <= nDigits ||
        p_strText.find_first_not_of("0123456789", nDigits) != std::string::npos)
        return false;
    errno = 0;
    const long nValue = strtol(p_strText.c_str(), nullptr, 10);
    if (errno == ERANGE || nValue < INT_MIN || nValue > INT_MAX) return false;
    p_nValue = static_cast<int>(nValue);
    return true;
}
