// The answer to one request: a SOAP 1.2 envelope with the ONVIF namespaces
// declared once, printed as the response body.
#ifndef ONVIF_SOAPREPLY_H
#define ONVIF_SOAPREPLY_H

#include <pugixml.hpp>
#include <string>

#include "SoapFault.h"

namespace onvif {

extern const char* const kSchemaNs;   // tt
extern const char* const kDeviceNs;   // tds
extern const char* const kMediaNs;    // trt
extern const char* const kImagingNs;  // timg

class SoapReply {
  public:
    SoapReply();
    pugi::xml_node body() { return m_body; }
    std::string text() const;

  private:
    pugi::xml_document m_doc;
    pugi::xml_node m_body;
};

std::string faultText(const SoapFault& p_stFault);

// A child element holding a text.
pugi::xml_node addText(pugi::xml_node p_parent, const char* p_szName, const std::string& p_strText);
// A tt:FloatRange child: its Min and Max.
void addRange(pugi::xml_node p_parent, const char* p_szName, double p_dLow, double p_dHigh);
// xs:float as ONVIF clients read it: no exponent, no trailing zeros.
std::string floatText(double p_dValue);
// The xs:float of a request element; nothing for text that is not a finite number.
bool readFloat(pugi::xml_node p_node, double& p_dValue);

}  // namespace onvif

#endif
