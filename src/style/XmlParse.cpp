#define SNS_UNIT "SensorFile.cpp"
#include "style/XmlParse.h"

#include <string.h>
#include <tinyxml.h>

#include "XmlGuard.h"
#include "diag/SensorReport.h"

bool xml_load_mem(TiXmlDocument& p_objDoc, const char* p_szText) {
    const char* szText = p_szText ? p_szText : "";
    switch (xmlguard_parse(szText, strlen(szText), p_objDoc)) {
        case XMLGUARD_PARSED:
            return true;
        case XMLGUARD_TOO_DEEP:
            SNS_WARN("xml text nested deeper than %d levels, refused\n", XMLGUARD_MAX_DEPTH);
            return false;
        case XMLGUARD_PARSE_ERROR:
            break;
    }
    SNS_DBG("xml parse error: %s, row(%d) col(%d)\n", p_objDoc.ErrorDesc(), p_objDoc.ErrorRow(),
            p_objDoc.ErrorCol());
    return false;
}

std::string xml_get_string(const TiXmlNode& p_objNode) {
    TiXmlPrinter objPrinter;
    p_objNode.Accept(&objPrinter);
    return objPrinter.Str();
}
