// Fits a stored scheme file to the layout given by the factory records. The caller's row is first
// filled with factory values, then overwritten where the file supplies a value, so it is complete
// whatever the file holds. A file whose keys stand in layout order is copied as a block; otherwise
// its records are matched one by one by key. The SchemeFit counts gathered on the way decide the
// returned state and feed the report, which therefore needs the fit of a finished read.
#define SNS_UNIT "ISensorController.cpp"

#include "persist/SchemeRead.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "SensorFile.h"
#include "diag/SensorReport.h"
#include "persist/SchemeFiles.h"

namespace {

// Far above any layout (the factory set holds at most 100 pairs): more than
// this is not a scheme file, and only its first records are looked at.
const u32 kMaxRecords = 4096;

bool inLayout(const KeyVal* p_pFct, u32 p_nKeyValSum, u32 p_nKey) {
    for (u32 i = 0; i < p_nKeyValSum; ++i)
        if (p_pFct[i].key == p_nKey) return true;
    return false;
}

// A key the layout lacks marks the records the read did not reach.
u32 unreadMark(const KeyVal* p_pFct, u32 p_nKeyValSum) {
    // Counts down until a key is free: a layout holding 0xFFFFFFFF gets 0xFFFFFFFE.
    u32 nKey = 0xFFFFFFFFu;
    while (inLayout(p_pFct, p_nKeyValSum, nKey)) --nKey;
    return nKey;
}

// The first place of the layout the file's records do not hold in order.
u32 firstOffPlace(const std::vector<KeyVal>& p_vecFile, u32 p_nWhole, const KeyVal* p_pFct,
                  u32 p_nKeyValSum) {
    // With layout keys 5, 6, 7, a file of 5, 7 gives 1 and a file of 5, 6 gives 2. The full count
    // means that each place matches, though more records may follow.
    for (u32 i = 0; i < p_nKeyValSum; ++i)
        if (i >= p_nWhole || p_vecFile[i].key != p_pFct[i].key) return i;
    return p_nKeyValSum;
}

// A key the layout holds twice takes the file's records of that key in turn.
bool takeByKey(const KeyVal& p_stRecord, const KeyVal* p_pFct, u32 p_nKeyValSum,
               std::vector<char>& p_vecTaken, KeyVal* p_pRow) {
    for (u32 i = 0; i < p_nKeyValSum; ++i) {
        if (p_pFct[i].key != p_stRecord.key || p_vecTaken[i]) continue;
        p_pRow[i].value = p_stRecord.value;
        // Marking the place lets a second record of the same key go on to the next place with that
        // key; once these are used up, further ones are left out.
        p_vecTaken[i] = true;
        return true;
    }
    return false;
}

}  // namespace

SchemeFit readSchemeByLayout(char* p_szPath, const KeyVal* p_pFct, u32 p_nKeyValSum,
                             KeyVal* p_pRow) {
    SchemeFit stFit = {0, 0, 0, false, false, 0, 0};
    // Places that no record fills keep these factory values, also on the early return for an
    // unreadable file.
    memcpy(p_pRow, p_pFct, sizeof(KeyVal) * p_nKeyValSum);
    const INT64 nFileLen = getFileLen(p_szPath);
    const INT64 nLen = std::max<INT64>(0, nFileLen);
    stFit.nLength = nLen;
    // The cap is applied in 64 bits, before the cast, so a huge length cannot wrap to a small
    // count.
    const u32 nWhole = (u32)std::min<INT64>(nLen / (INT64)sizeof(KeyVal), kMaxRecords);
    // At least the layout's count, so that the reader itself reports a short file.
    const u32 nAsk = std::max(nWhole, p_nKeyValSum);
    const u32 nUnread = unreadMark(p_pFct, p_nKeyValSum);
    // keyValFromFile returns SNS_SUCCESS even after a short read, so each slot starts with the
    // unread key, and a slot still holding it was not reached. Counting stops at nWhole because
    // stray bytes at the end may have changed part of the next slot.
    std::vector<KeyVal> vecFile(nAsk, KeyVal{nUnread, 0});
    keyValFromFile(p_szPath, vecFile.data(), nAsk);
    for (u32 j = 0; j < nWhole; ++j)
        if (vecFile[j].key != nUnread) ++stFit.nRecords;
    // A read that failed is no sign of an empty file.
    stFit.bUnreadable = nFileLen < 0 || (0 < nWhole && 0 == stFit.nRecords);
    if (stFit.bUnreadable) return stFit;

    stFit.nFirstOff = firstOffPlace(vecFile, nWhole, p_pFct, p_nKeyValSum);
    // Each layout place matched a key other than the unread mark, so nRecords is at least
    // p_nKeyValSum and the subtraction cannot wrap. With 100 layout records and 102 in the file,
    // 100 are taken, 2 dropped, and bExact is false by the length.
    if (p_nKeyValSum == stFit.nFirstOff) {
        memcpy(p_pRow, vecFile.data(), sizeof(KeyVal) * p_nKeyValSum);
        stFit.nTaken = p_nKeyValSum;
        stFit.nDropped = stFit.nRecords - p_nKeyValSum;
        stFit.bExact = nLen == (INT64)(sizeof(KeyVal) * p_nKeyValSum);
        return stFit;
    }
    std::vector<char> vecTaken(p_nKeyValSum, false);
    // With layout keys 5, 6, 7 and file keys 7, 5, 9, two are taken, 9 is dropped and 6 keeps its
    // factory value.
    for (u32 j = 0; j < nWhole; ++j) {
        if (vecFile[j].key == nUnread) continue;
        if (takeByKey(vecFile[j], p_pFct, p_nKeyValSum, vecTaken, p_pRow))
            ++stFit.nTaken;
        else
            ++stFit.nDropped;
    }
    return stFit;
}

// p_stFit is written only if the file was found; Missing and Unnamed leave it as it was. p_pRow is
// filled in each case.
SchemeFileState readSchemeFile(int p_nScheme, const KeyVal* p_pFct, u32 p_nKeyValSum,
                               KeyVal* p_pRow, char* p_szPath, size_t p_nSize, SchemeFit& p_stFit) {
    const bool bNamed = schemeFilePath(p_nScheme, p_szPath, p_nSize);
    // The name is tested first because p_szPath is empty when it did not fit.
    if (!bNamed || 0 != access(p_szPath, F_OK)) {
        memcpy(p_pRow, p_pFct, sizeof(KeyVal) * p_nKeyValSum);
        return bNamed ? SchemeFileState::Missing : SchemeFileState::Unnamed;
    }
    p_stFit = readSchemeByLayout(p_szPath, p_pFct, p_nKeyValSum, p_pRow);
    if (p_stFit.bExact) return SchemeFileState::Exact;
    if (p_stFit.bUnreadable) return SchemeFileState::Unreadable;
    // An empty file ends here as NoLayoutKey, since a length of 0 does not count as unreadable.
    return 0 == p_stFit.nTaken ? SchemeFileState::NoLayoutKey : SchemeFileState::OtherShape;
}

void reportSchemeFit(const SnsSite& p_stSite, const char* p_szPath, const SchemeFit& p_stFit,
                     const KeyVal* p_pFct, u32 p_nKeyValSum, const char* p_szOutcome) {
    const INT64 nStray = p_stFit.nLength % (INT64)sizeof(KeyVal);
    // The same cap as in the read, so the record numbers in the text agree with the fit.
    const u32 nWhole = (u32)std::min<INT64>(p_stFit.nLength / (INT64)sizeof(KeyVal), kMaxRecords);
    char szDiffers[96];
    // Records count from 0. If two records match a layout of three, nFirstOff and nWhole are both
    // 2, so the next branch reports an end before record 2. The last branch is left for files that
    // differ only by stray bytes.
    if (p_stFit.nFirstOff < p_nKeyValSum && p_stFit.nFirstOff < nWhole)
        snprintf(szDiffers, sizeof(szDiffers), "record %u holds another key than the layout's %u",
                 p_stFit.nFirstOff, p_pFct[p_stFit.nFirstOff].key);
    else if (nWhole < p_nKeyValSum)
        snprintf(szDiffers, sizeof(szDiffers), "it ends before record %u", nWhole);
    else if (nWhole > p_nKeyValSum)
        snprintf(szDiffers, sizeof(szDiffers), "%u records past the layout's end",
                 nWhole - p_nKeyValSum);
    else
        snprintf(szDiffers, sizeof(szDiffers), "its keys are the layout's");
    // An exact fit passes the check; any other prints the whole finding with the caller's outcome
    // text.
    SNS_ASSERT_AT(p_stSite, p_stFit.bExact,
                  "%s: %lld bytes, %lld of them past the last whole record, for a layout of %u "
                  "records; %s; %u of its records taken by key, %u left out; %s\n",
                  p_szPath, (long long)p_stFit.nLength, (long long)nStray, p_nKeyValSum, szDiffers,
                  p_stFit.nTaken, p_stFit.nDropped, p_szOutcome);
}
