// The one way the host's parsers hand a text to TinyXML: through the XML
// guard, with the reason for a refusal as a message.
#ifndef HOSTXML_H
#define HOSTXML_H

#include <string>

class TiXmlDocument;

// Parses the text into the document; false with the reason in p_strError
// when it is nested too deeply or does not parse.
bool hostxml_parse(const std::string& p_strText, TiXmlDocument& p_objDoc, std::string& p_strError);

#endif
