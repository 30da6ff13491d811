// The one way the host's parsers hand a text to TinyXML 2.6.2. That version
// steps over a whole UTF-8 sequence even where the text ends inside one, and
// its parse recurses once per nesting level, so an unchecked text can make it
// read past the buffer or overflow the stack.
#ifndef HOSTXML_H
#define HOSTXML_H

#include <string>

class TiXmlDocument;

// Texts nested deeper than this are refused before TinyXML sees them.
const int kHostXmlMaxDepth = 64;

// The text followed by the zero bytes that TinyXML may read past its end.
std::string hostxml_padded(const std::string& p_strText);

// How deep TinyXML's UTF-8 parse of a padded text nests elements, the root
// being 1, up to the point where that parse would stop. It follows the
// parser's own steps (quoted values, comments, CDATA, entities, UTF-8
// sequences), so closing tags hidden where the parser does not see them do
// not count. Gives p_nLimit + 1 for anything deeper, without going deeper.
int hostxml_depth(const std::string& p_strPadded, int p_nLimit);

// Parses the text into the document; false with the reason in p_strError
// when it is nested too deeply or does not parse.
bool hostxml_parse(const std::string& p_strText, TiXmlDocument& p_objDoc, std::string& p_strError);

#endif
