// Gives out zero-filled heap text buffers and resizes them, clamping a negative length to 0 and
// checking the limit before the heap is touched.
#define SNS_UNIT "SensorFile.cpp"
#include "style/TextBuffer.h"

#include <stdlib.h>
#include <string.h>

#include "diag/SensorReport.h"

namespace {

// The refusal names the function that was asked.
bool fits(const SnsSite& p_stSite, INT64 p_nLen) {
    // The limit itself passes: 16777216 is accepted and leads to a buffer of 16777217 bytes.
    return SNS_CHECK_AT(p_stSite, p_nLen <= SNS_TEXT_MAX_LEN, "p_nLen <= SNS_TEXT_MAX_LEN",
                        "text of %lld bytes refused, at most %d\n", static_cast<long long>(p_nLen),
                        SNS_TEXT_MAX_LEN);
}

}  // namespace

char* text_alloc(INT64 p_nLen) {
    if (p_nLen < 0) p_nLen = 0;
    if (!fits(SNS_SITE, p_nLen)) return nullptr;
    char* szText = static_cast<char*>(calloc(static_cast<size_t>(p_nLen) + 1, 1));
    SNS_CHECK(nullptr != szText, "NULL != (text = calloc(len + 1, 1))", "len(%lld)\n",
              static_cast<long long>(p_nLen));
    return szText;
}

bool text_resize(char** p_pszText, INT64 p_nLen) {
    if (!p_pszText) return false;
    if (p_nLen < 0) p_nLen = 0;
    if (!fits(SNS_SITE, p_nLen)) return false;
    const size_t nSize = static_cast<size_t>(p_nLen) + 1;
    // Kept in a local first, since a failed realloc leaves the old block valid and still owned
    // through *p_pszText.
    char* szText = static_cast<char*>(realloc(*p_pszText, nSize));
    if (!SNS_CHECK(nullptr != szText, "NULL != (text = realloc(*p_pszText, len + 1))",
                   "len(%lld)\n", static_cast<long long>(p_nLen)))
        return false;
    // Clears the old text too, so a caller copies its text in afterwards, as mergeStyle does.
    memset(szText, 0, nSize);
    *p_pszText = szText;
    return true;
}
