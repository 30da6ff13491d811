// Every XML text of the module is parsed and printed here. The parse goes
// through the XML guard, which keeps TinyXML from reading past the text and
// from recursing deeper than its stack allows; this side makes the reports.
#ifndef XMLPARSE_H
#define XMLPARSE_H

#include <string>

class TiXmlDocument;
class TiXmlNode;

// Parses a zero-terminated text (null reads as empty) into the document, as
// UTF-8. False when TinyXML reports an error, the document then holding what
// it parsed, or when the text is nested deeper than the guard allows, the
// document then empty.
bool xml_load_mem(TiXmlDocument& p_objDoc, const char* p_szText);

// The node printed with TinyXML's printer. Well-formed UTF-8 parses back to the
// same text; an unquoted attribute value ending in a stray UTF-8 lead byte does
// not (printed quoted, the lead byte swallows the closing quote).
std::string xml_get_string(const TiXmlNode& p_objNode);

#endif
