#define SNS_UNIT "SensorFile.cpp"
#include "style/XmlParse.h"

#include <string.h>
#include <tinyxml.h>

#include <vector>

#include "diag/SensorReport.h"

bool xml_load_mem(TiXmlDocument& p_objDoc, const char* p_szText) {
    p_objDoc.Clear();
    p_objDoc.ClearError();
    const char* szText = p_szText ? p_szText : "";
    const size_t nLen = strlen(szText);
    std::vector<char> vecPadded(nLen + XML_TEXT_PAD, '\0');
    memcpy(vecPadded.data(), szText, nLen);
    if (xml_nest_depth(vecPadded.data(), XML_MAX_DEPTH) > XML_MAX_DEPTH) {
        SNS_WARN("xml text nested deeper than %d levels, refused\n", XML_MAX_DEPTH);
        return false;
    }
    p_objDoc.Parse(vecPadded.data(), nullptr, TIXML_ENCODING_UTF8);
    if (!p_objDoc.Error()) return true;
    SNS_DBG("xml parse error: %s, row(%d) col(%d)\n", p_objDoc.ErrorDesc(), p_objDoc.ErrorRow(),
            p_objDoc.ErrorCol());
    return false;
}

std::string xml_get_string(const TiXmlNode& p_objNode) {
    TiXmlPrinter objPrinter;
    p_objNode.Accept(&objPrinter);
    return objPrinter.Str();
}
