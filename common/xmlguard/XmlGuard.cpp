/*
 * Copies the text into a zero-padded buffer, measures its nesting there and lets TinyXML parse
 * that same copy only if the depth passes, so what was checked is exactly what is parsed.
 */
#include "XmlGuard.h"

#include <string.h>
#include "TinyXml.h"

#include <vector>

XmlGuardResult xmlguard_parse(const char* p_pText, size_t p_nLen, TiXmlDocument& p_objDoc) {
    p_objDoc.Clear();
    p_objDoc.ClearError();
    if (!p_pText) {
        p_pText = "";
        p_nLen = 0;
    }
    std::vector<char> vecPadded(p_nLen + XMLGUARD_PAD, '\0');
    memcpy(vecPadded.data(), p_pText, p_nLen);
    if (xmlguard_depth(vecPadded.data(), XMLGUARD_MAX_DEPTH) > XMLGUARD_MAX_DEPTH)
        return XMLGUARD_TOO_DEEP;
    p_objDoc.Parse(vecPadded.data(), nullptr, TIXML_ENCODING_UTF8);
    return p_objDoc.Error() ? XMLGUARD_PARSE_ERROR : XMLGUARD_PARSED;
}
