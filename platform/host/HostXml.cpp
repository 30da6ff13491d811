/*
 * Turns the guard's result into true or false with a readable reason; p_strError is written only
 * on failure.
 */
#include "HostXml.h"

#include <tinyxml.h>

#include "XmlGuard.h"

bool hostxml_parse(const std::string& p_strText, TiXmlDocument& p_objDoc, std::string& p_strError) {
    switch (xmlguard_parse(p_strText.data(), p_strText.size(), p_objDoc)) {
        case XMLGUARD_PARSED:
            return true;
        case XMLGUARD_TOO_DEEP:
            p_strError =
                "elements nested deeper than " + std::to_string(XMLGUARD_MAX_DEPTH) + " levels";
            return false;
        case XMLGUARD_PARSE_ERROR:
            break;
    }
    // The document still holds TinyXML's error after a failed parse, so the description and
    // position are read from it.
    p_strError = std::string("does not parse: ") + p_objDoc.ErrorDesc() + " at row " +
                 std::to_string(p_objDoc.ErrorRow()) + ", column " +
                 std::to_string(p_objDoc.ErrorCol());
    return false;
}
