// Every XML text of the module is parsed and printed here. Debian's TinyXML
// 2.6.2 reads up to three bytes past a text that ends inside a multi-byte
// UTF-8 sequence, and its recursive parse overflows the stack on deeply
// nested input, so the parse guards both.
#ifndef XMLPARSE_H
#define XMLPARSE_H

#include <string>

class TiXmlDocument;
class TiXmlNode;

// Deepest element nesting a parse may reach.
#define XML_MAX_DEPTH 64
// Zero bytes behind every text handed to TinyXML: a UTF-8 lead byte makes it
// step over up to three bytes more than the text holds.
#define XML_TEXT_PAD 4

// The element nesting that TinyXML's parse of the text reaches, an empty
// element counting as a level; never less than what the parser reaches, and
// counted only up to p_nLimit + 1. The text must be followed by XML_TEXT_PAD
// zero bytes.
int xml_nest_depth(const char* p_pPadded, int p_nLimit);

// Parses a zero-terminated text (null reads as empty) into the document, as
// UTF-8. False when TinyXML reports an error, the document then holding what
// it parsed, or when the text is nested deeper than XML_MAX_DEPTH, the
// document then empty.
bool xml_load_mem(TiXmlDocument& p_objDoc, const char* p_szText);

// The node printed with TinyXML's printer. Well-formed UTF-8 parses back to the
// same text; an unquoted attribute value ending in a stray UTF-8 lead byte does
// not (printed quoted, the lead byte swallows the closing quote).
std::string xml_get_string(const TiXmlNode& p_objNode);

#endif
