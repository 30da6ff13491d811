// Reading a scheme file into a row laid out as the factory set: the one
// reading rule of the saved schemes, for a start and for a restore alike.
#ifndef SCHEMEREAD_H
#define SCHEMEREAD_H

#include <stddef.h>

#include "SensorTypes.h"

struct SnsSite;

// How a scheme file fits the layout.
struct SchemeFit {
    u32 nRecords;      // whole records read from the file
    u32 nTaken;        // slots of the layout that took a value from the file
    u32 nDropped;      // whole records whose key the layout lacks, or a key already taken
    bool bExact;       // the file is the layout record for record, and no longer
    bool bUnreadable;  // it did not open, or no record of it could be read
    INT64 nLength;     // bytes, as the file gave its length
    u32 nFirstOff;     // the first place whose key is not the layout's (nKeyValSum: none)
};

// The row gets the factory set; then each factory key takes the value of the
// file's first whole record with that key. A file whose first records hold the
// layout's keys in place is read by place, as it was written.
SchemeFit readSchemeByLayout(char* p_szPath, const KeyVal* p_pFct, u32 p_nKeyValSum,
                             KeyVal* p_pRow);

// What a start finds at a scheme's name.
enum class SchemeFileState {
    Unnamed,      // its path does not fit the buffer
    Missing,      // nothing at its name
    Exact,        // the layout record for record
    OtherShape,   // another length or layout: read by key
    NoLayoutKey,  // not one record whose key the layout holds
    Unreadable,   // it did not open, or no record of it could be read
};

// Scheme p_nScheme's file read into p_pRow by the layout, its path left in
// p_szPath and its fit in p_stFit. A file that is unnamed or missing leaves
// the row the factory set.
SchemeFileState readSchemeFile(int p_nScheme, const KeyVal* p_pFct, u32 p_nKeyValSum,
                               KeyVal* p_pRow, char* p_szPath, size_t p_nSize, SchemeFit& p_stFit);

// A failed check at the site for a file that is not the layout record for
// record: its length and what differs, how it was read, then p_szOutcome.
void reportSchemeFit(const SnsSite& p_stSite, const char* p_szPath, const SchemeFit& p_stFit,
                     const KeyVal* p_pFct, u32 p_nKeyValSum, const char* p_szOutcome);

#endif
