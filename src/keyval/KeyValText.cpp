#define SNS_UNIT "SensorKeyVal.cpp"

#include <ctype.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "SensorKeyVal.h"
#include "diag/SensorReport.h"

namespace {

// Reports quote at most this much of an item.
const int kQuoteLen = 40;

enum ItemScan { ITEM_OK, ITEM_MALFORMED, ITEM_OUT_OF_RANGE };

// One number of an item: leading blanks, an optional sign and decimal digits.
// Both the signed and the unsigned 32-bit range are accepted, so -1 and
// 4294967295 give the same word; anything wider is refused.
ItemScan scanNumber(const char*& p_rpCur, u32& p_rnVal) {
    char* pEnd = nullptr;
    errno = 0;
    long long nVal = strtoll(p_rpCur, &pEnd, 10);
    if (pEnd == p_rpCur) return ITEM_MALFORMED;
    p_rpCur = pEnd;
    if (errno == ERANGE || nVal < INT32_MIN || nVal > (long long)UINT32_MAX)
        return ITEM_OUT_OF_RANGE;
    p_rnVal = (u32)nVal;
    return ITEM_OK;
}

// The item from its "(" up to its ")": a number, a "," right after it, a
// second number, then nothing but blanks. Numbers stop at ")", so the scan
// never passes the item's end.
ItemScan scanItem(const char* p_pOpen, const char* p_pClose, KeyVal& p_rstItem) {
    const char* pCur = p_pOpen + 1;
    ItemScan eScan = scanNumber(pCur, p_rstItem.key);
    if (eScan != ITEM_OK) return eScan;
    if (*pCur != ',') return ITEM_MALFORMED;
    ++pCur;
    eScan = scanNumber(pCur, p_rstItem.value);
    if (eScan != ITEM_OK) return eScan;
    while (pCur < p_pClose && isspace((unsigned char)*pCur)) ++pCur;
    return pCur == p_pClose ? ITEM_OK : ITEM_MALFORMED;
}

// The first parenthesis of either kind from p_pCur on, or null: strpbrk's
// answer, without the import for this one search.
const char* nextParen(const char* p_pCur) {
    for (; *p_pCur; ++p_pCur)
        if ('(' == *p_pCur || ')' == *p_pCur) return p_pCur;
    return nullptr;
}

int quoteLen(const char* p_pOpen, const char* p_pClose) {
    long nLen = p_pClose - p_pOpen + 1;
    return nLen < kQuoteLen ? (int)nLen : kQuoteLen;
}

}  // namespace

int keyval_str2st(const char* p_szText, KeyVal* p_pKeyval, u32* p_pnNum, u32 p_nCapacity) {
    if (!SNS_ASSERT(NULL != p_pnNum, "")) return -1;
    *p_pnNum = 0;
    if (!SNS_ASSERT(NULL != p_szText, "")) return -1;
    if (!SNS_ASSERT(NULL != p_pKeyval || 0 == p_nCapacity, "capacity(%u)", p_nCapacity)) return -1;

    u32 nDropped = 0;
    const char* pCur = p_szText;
    // The first parenthesis of either kind decides: a ")" there has no item.
    while (const char* pParen = nextParen(pCur)) {
        if (*pParen == ')') {
            SNS_WARN("stray ')' at offset %ld skipped\n", (long)(pParen - p_szText));
            pCur = pParen + 1;
            continue;
        }
        const char* pClose = strchr(pParen + 1, ')');
        if (!pClose) {
            SNS_WARN("item without ')' dropped: %.*s\n", kQuoteLen, pParen);
            break;
        }
        KeyVal stItem = {0, 0};
        switch (scanItem(pParen, pClose, stItem)) {
            case ITEM_OK:
                if (*p_pnNum < p_nCapacity)
                    p_pKeyval[(*p_pnNum)++] = stItem;
                else
                    ++nDropped;
                break;
            case ITEM_MALFORMED:
                SNS_WARN("malformed item %.*s skipped\n", quoteLen(pParen, pClose), pParen);
                break;
            case ITEM_OUT_OF_RANGE:
                SNS_WARN("number outside 32 bits in item %.*s, item skipped\n",
                         quoteLen(pParen, pClose), pParen);
                break;
        }
        pCur = pClose + 1;
    }
    if (0 == nDropped) return SNS_SUCCESS;
    SNS_WARN("pair list: %u item(s) beyond the room for %u records dropped\n", nDropped,
             p_nCapacity);
    return -2;
}

int keyval_st2str(std::string& p_strText, const KeyVal* p_pKeyval, u32 p_nNum) {
    if (0 == p_nNum) return SNS_SUCCESS;
    if (!SNS_CHECK(NULL != p_pKeyval, "NULL != p_pKeyval", "num(%u)", p_nNum)) return -1;
    // Two signed 32-bit numbers with their punctuation take at most 25 characters.
    char szItem[32];
    for (u32 i = 0; i < p_nNum; ++i) {
        snprintf(szItem, sizeof(szItem), "(%d,%d)", (int)p_pKeyval[i].key, (int)p_pKeyval[i].value);
        p_strText += szItem;
    }
    return SNS_SUCCESS;
}
