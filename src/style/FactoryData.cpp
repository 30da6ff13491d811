// The factory parameter set: every (id, value) pair that the dynamic style
// declares, in document order.
#define SNS_UNIT "SensorFile.cpp"
#include <stdlib.h>
#include "TinyXml.h"

#include <string>

#include "SensorFile.h"
#include "diag/SensorReport.h"
#include "style/XmlParse.h"

namespace {

// Numbers are read as strtol reads them and kept as their 32-bit image, so
// "-1" gives 4294967295.
u32 numberOf(const char* p_szText) { return static_cast<u32>(strtol(p_szText, nullptr, 10)); }

// Pre-order walk; pairs beyond the capacity are only counted.
void collectPairs(const TiXmlElement* p_pElement, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                  u32 p_nCapacity, u32* p_pnSurplus) {
    if (!p_pElement) return;
    const char* szId = p_pElement->Attribute("id");
    const char* szValue = p_pElement->Attribute("value");
    if (szId && szValue) {
        if (*p_pnKeyValNum < p_nCapacity) {
            p_pKeyVal[*p_pnKeyValNum].key = numberOf(szId);
            p_pKeyVal[*p_pnKeyValNum].value = numberOf(szValue);
            ++*p_pnKeyValNum;
        } else {
            ++*p_pnSurplus;
        }
    }
    for (const TiXmlElement* pChild = p_pElement->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement())
        collectPairs(pChild, p_pKeyVal, p_pnKeyValNum, p_nCapacity, p_pnSurplus);
}

}  // namespace

int getFctData(const char* p_szStyle, KeyVal* p_pKeyVal, u32* p_pnKeyValNum, u32 p_nCapacity) {
    std::string strDnaStyle;
    getDnaStyle(p_szStyle, strDnaStyle);
    // Printed here from a guarded document: parsed where it lies, behind its padding.
    // Appended from zeros, not as a count of them: the library needs that string
    // member nowhere else.
    static const char kPad[XML_PRINTED_PAD - 1] = {};
    strDnaStyle.append(kPad, sizeof(kPad));
    TiXmlDocument objDnaStyleDoc;
    SNS_CHECK(xml_load_printed(objDnaStyleDoc, strDnaStyle.c_str()),
              "objDnaStyleDoc.LoadMem(strDnaStyle.c_str(), TIXML_ENCODING_UTF8)", "");
    if (!p_pnKeyValNum) return SNS_SUCCESS;
    *p_pnKeyValNum = 0;
    style2KeyVal(objDnaStyleDoc.RootElement(), p_pKeyVal, p_pnKeyValNum, p_nCapacity);
    return SNS_SUCCESS;
}

int style2KeyVal(const TiXmlElement* p_pElement, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                 u32 p_nCapacity) {
    if (!p_pnKeyValNum) return SNS_SUCCESS;
    if (!p_pKeyVal) p_nCapacity = 0;
    u32 nSurplus = 0;
    collectPairs(p_pElement, p_pKeyVal, p_pnKeyValNum, p_nCapacity, &nSurplus);
    SNS_CHECK(0 == nSurplus, "*p_pnKeyValNum + nSurplus <= p_nCapacity",
              "the style declares %u pairs beyond the %u that fit, dropped\n", nSurplus,
              p_nCapacity);
    return SNS_SUCCESS;
}
