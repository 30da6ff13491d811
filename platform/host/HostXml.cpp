#include "HostXml.h"

#include <tinyxml.h>

namespace {

// A sequence is at most 4 bytes, so 4 zero bytes stop every step in the padding.
const size_t kPadding = 4;

}  // namespace

std::string hostxml_padded(const std::string& p_strText) {
    std::string strPadded = p_strText;
    strPadded.append(kPadding, '\0');
    return strPadded;
}

bool hostxml_parse(const std::string& p_strText, TiXmlDocument& p_objDoc, std::string& p_strError) {
    const std::string strPadded = hostxml_padded(p_strText);
    if (hostxml_depth(strPadded, kHostXmlMaxDepth) > kHostXmlMaxDepth) {
        p_strError = "elements nested deeper than " + std::to_string(kHostXmlMaxDepth) + " levels";
        return false;
    }
    p_objDoc.Parse(strPadded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (p_objDoc.Error()) {
        p_strError = std::string("does not parse: ") + p_objDoc.ErrorDesc() + " at row " +
                     std::to_string(p_objDoc.ErrorRow()) + ", column " +
                     std::to_string(p_objDoc.ErrorCol());
        return false;
    }
    return true;
}
