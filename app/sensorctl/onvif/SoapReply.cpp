/*
 * Builds SOAP answers as a pugixml tree and converts numbers between double and the text used in
 * the messages. A SoapReply starts as an envelope with an empty body; callers hang elements on
 * body() and print the whole with text(). faultText does the same for a refusal, turning a
 * SoapFault into a finished envelope. The helpers addText and addRange append to whatever node
 * they are given, and floatText and readFloat are the two directions of number conversion.
 */
#include "SoapReply.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <sstream>

#include "SoapRequest.h"

namespace onvif {

const char* const kSchemaNs = "http://www.onvif.org/ver10/schema";
const char* const kDeviceNs = "http://www.onvif.org/ver10/device/wsdl";
const char* const kMediaNs = "http://www.onvif.org/ver10/media/wsdl";
const char* const kImagingNs = "http://www.onvif.org/ver20/imaging/wsdl";

SoapReply::SoapReply() {
    pugi::xml_node decl = m_doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node envelope = m_doc.append_child("env:Envelope");
    // pugixml does not resolve prefixes, so these declarations are what gives meaning to names
    // such as "tt:Min" added later.
    envelope.append_attribute("xmlns:env") = kSoapEnvelopeNs;
    envelope.append_attribute("xmlns:ter") = "http://www.onvif.org/ver10/error";
    envelope.append_attribute("xmlns:tt") = kSchemaNs;
    envelope.append_attribute("xmlns:tds") = kDeviceNs;
    envelope.append_attribute("xmlns:trt") = kMediaNs;
    envelope.append_attribute("xmlns:timg") = kImagingNs;
    // A handle into m_doc, usable only while this object lives.
    m_body = envelope.append_child("env:Body");
}

std::string SoapReply::text() const {
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between elements.
    m_doc.save(out, "", pugi::format_raw);
    return out.str();
}

std::string faultText(const SoapFault& p_stFault) {
    SoapReply objReply;
    if (p_stFault.upgrade) {
        // SOAP wants the Header ahead of the Body, which the constructor has already appended, so
        // it is inserted before it.
        pugi::xml_node header =
            objReply.body().parent().insert_child_before("env:Header", objReply.body());
        header.append_child("env:Upgrade")
            .append_child("env:SupportedEnvelope")
            .append_attribute("qname") = "env:Envelope";
    }
    pugi::xml_node fault = objReply.body().append_child("env:Fault");
    pugi::xml_node code = fault.append_child("env:Code");
    addText(code, "env:Value", p_stFault.code);
    // The detail nests inside the subcode, so a fault with a detail but no subcode is sent without
    // the detail.
    if (!p_stFault.subcode.empty()) {
        pugi::xml_node sub = code.append_child("env:Subcode");
        addText(sub, "env:Value", p_stFault.subcode);
        if (!p_stFault.detail.empty())
            addText(sub.append_child("env:Subcode"), "env:Value", p_stFault.detail);
    }
    pugi::xml_node reason = addText(fault.append_child("env:Reason"), "env:Text", p_stFault.reason);
    reason.append_attribute("xml:lang") = "en";
    return objReply.text();
}

pugi::xml_node addText(pugi::xml_node p_parent, const char* p_szName,
                       const std::string& p_strText) {
    pugi::xml_node node = p_parent.append_child(p_szName);
    // Takes plain text: pugixml escapes characters such as '&' and '<' when the document is
    // printed.
    node.text().set(p_strText.c_str());
    return node;
}

void addRange(pugi::xml_node p_parent, const char* p_szName, double p_dLow, double p_dHigh) {
    pugi::xml_node range = p_parent.append_child(p_szName);
    addText(range, "tt:Min", floatText(p_dLow));
    addText(range, "tt:Max", floatText(p_dHigh));
}

std::string floatText(double p_dValue) {
    char szText[64];
    // 0.2500 becomes "0.25"; 100 prints as "100.0000", loses its zeros down to "100." and then the
    // point. The point stops the loop from eating the zeros of 100 itself. -0.00001 rounds to
    // "-0.0000" and ends as "-0", hence the last test.
    snprintf(szText, sizeof szText, "%.4f", p_dValue);
    std::string strText = szText;
    while (strText.back() == '0') strText.pop_back();
    if (strText.back() == '.') strText.pop_back();
    return strText == "-0" ? "0" : strText;
}

bool readFloat(pugi::xml_node p_node, double& p_dValue) {
    std::string strText = p_node.text().get();
    const size_t nFirst = strText.find_first_not_of(" \t\n\r");
    if (nFirst == std::string::npos) return false;
    strText = strText.substr(nFirst, strText.find_last_not_of(" \t\n\r") - nFirst + 1);
    // xs:float's lexical form only: strtod alone would take hex, "inf" and more.
    size_t i = 0;
    // i walks over sign, digits, fraction and exponent, and must end at the end of the text.
    // "-1.5e3", "5." and ".5" pass; "." has no digit, "1e" has no exponent digits, and "0x10"
    // stops at the x.
    if (i < strText.size() && (strText[i] == '+' || strText[i] == '-')) ++i;
    const size_t nMantissa = i;
    size_t nDigits = 0;
    while (i < strText.size() && isdigit((unsigned char)strText[i])) ++i, ++nDigits;
    if (i < strText.size() && strText[i] == '.')
        for (++i; i < strText.size() && isdigit((unsigned char)strText[i]); ++i) ++nDigits;
    if (nDigits == 0 || i == nMantissa) return false;
    if (i < strText.size() && (strText[i] == 'e' || strText[i] == 'E')) {
        ++i;
        if (i < strText.size() && (strText[i] == '+' || strText[i] == '-')) ++i;
        const size_t nExponent = i;
        while (i < strText.size() && isdigit((unsigned char)strText[i])) ++i;
        if (i == nExponent) return false;
    }
    if (i != strText.size()) return false;
    p_dValue = strtod(strText.c_str(), nullptr);
    // "1e999" has a valid form but overflows to infinity and is refused here. p_dValue is already
    // overwritten by then, so callers must look at the result first.
    return std::isfinite(p_dValue);
}

}  // namespace onvif
