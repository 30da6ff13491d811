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

// Zero bytes the module keeps behind every text it prints for parsing again.
#define XML_PRINTED_PAD 4

// A text the module printed itself from a document that went through the
// guard nests no deeper than that document, so the guard's scan is skipped;
// and it is parsed where it lies, without the padded copy. It must be
// followed by XML_PRINTED_PAD zero bytes: a value printed from an unquoted
// attribute that ends in a stray lead byte can still make TinyXML step past
// the end. As xml_load_mem otherwise.
bool xml_load_printed(TiXmlDocument& p_objDoc, const char* p_szText);

// The merged style is such a text for as long as the system configuration
// holds it: xml_load_mem parses the remembered text as xml_load_printed does.
// It must be forgotten before it is freed or resized.
void xml_remember_printed(const char* p_szText);
void xml_forget_printed(const char* p_szText);

// The node printed with TinyXML's printer. Well-formed UTF-8 parses back to the
// same text; an unquoted attribute value ending in a stray UTF-8 lead byte does
// not (printed quoted, the lead byte swallows the closing quote).
std::string xml_get_string(const TiXmlNode& p_objNode);

#endif
