// The one way a text reaches Debian's TinyXML 2.6.2. That version steps over a
// whole UTF-8 sequence even where the text ends inside one, reading up to
// three bytes past it, and its parse recurses once per nesting level, about
// 225 bytes of stack each, so an unchecked text can make it read past its
// buffer or overflow the stack. The module and the host stand-in each wrap
// xmlguard_parse with their own way of telling the refusal.
#ifndef XMLGUARD_H
#define XMLGUARD_H

#include <stddef.h>

class TiXmlDocument;

// Texts nested deeper than this are refused before TinyXML sees them.
#define XMLGUARD_MAX_DEPTH 64
// Zero bytes behind every text handed to TinyXML: a sequence is at most four
// bytes, so four zero bytes stop every step inside the padding.
#define XMLGUARD_PAD 4

enum XmlGuardResult {
    XMLGUARD_PARSED,
    // Nested deeper than XMLGUARD_MAX_DEPTH: the document is left empty.
    XMLGUARD_TOO_DEEP,
    // TinyXML's parse failed: the document holds its error and what it parsed.
    XMLGUARD_PARSE_ERROR,
};

// Parses the p_nLen bytes at p_pText (null reads as empty) into the document,
// cleared first, as UTF-8. The text needs no terminator; like TinyXML, the
// parse ends at a zero byte.
XmlGuardResult xmlguard_parse(const char* p_pText, size_t p_nLen, TiXmlDocument& p_objDoc);

// How deep TinyXML's UTF-8 parse of a text nests elements, the root being 1,
// up to the point where that parse stops. It follows the parser's own steps
// (quoted values, comments, CDATA, character references, UTF-8 sequences), so
// end tags hidden where the parser does not see them do not count. Gives
// p_nLimit + 1 for anything deeper, without going deeper. The text must be
// followed by XMLGUARD_PAD zero bytes.
int xmlguard_depth(const char* p_pPadded, int p_nLimit);

#endif
