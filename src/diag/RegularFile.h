// Opening device files for reading: a power cut, a bad flash or another
// process may leave anything in a file's place.
#ifndef REGULARFILE_H
#define REGULARFILE_H

#include "TXFile.h"

// Opens p_szPath for reading when it is a regular file; a FIFO, device or
// folder in its place is refused before the open, so that it is never
// blocked on, and again after it, should one have been swapped in between.
// Makes no report: its callers report a refusal their own way.
bool sns_open_regular(TXFile& p_rFile, const char* p_szPath);

#endif
