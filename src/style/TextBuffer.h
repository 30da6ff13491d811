// Heap buffers for the whole-file texts of the module (style, diversity and
// merged style): the text's length plus a terminator, all zero. They come
// from the malloc family, since the merge resizes the style text in place.
#ifndef TEXTBUFFER_H
#define TEXTBUFFER_H

#include "SensorTypes.h"

// Larger texts are refused: no style comes near this, and a length read from
// a broken file must not decide how much memory the host loses.
#define SNS_TEXT_MAX_LEN (16 * 1024 * 1024)

// A zeroed buffer of p_nLen + 1 bytes (a negative length counts as 0), or
// null after a failed check when the length is too large or the heap short.
char* text_alloc(INT64 p_nLen);
// The buffer *p_pszText resized to p_nLen + 1 zeroed bytes; on failure a
// failed check, false, and *p_pszText as it was.
bool text_resize(char** p_pszText, INT64 p_nLen);

#endif
