/*
 * Parses WS-Discovery datagrams into requests, decides whether they ask for this device, and
 * builds the XML it announces and answers with. A datagram passes through readDiscoveryRequest and
 * matches, and then matchText turns the same request into a reply that refers to its message id.
 * Hello, Bye and match texts share one header builder, which takes the next number from the
 * caller's AppSequence, so callers must keep passing the same sequence and not use it from two
 * threads at once. Nothing here touches a socket.
 */
#include "DiscoveryMessage.h"

#include <strings.h>

#include <pugixml.hpp>
#include <sstream>

#include "RandomUuid.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

const char* const kAddressingNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char* const kDiscoveryNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
const char* const kNetworkNs = "http://www.onvif.org/ver10/network/wsdl";
const char* const kDeviceWsdlNs = "http://www.onvif.org/ver10/device/wsdl";
const char* const kRfc3986 = "http://schemas.xmlsoap.org/ws/2005/04/discovery/rfc3986";
const char* const kStrcmp0 = "http://schemas.xmlsoap.org/ws/2005/04/discovery/strcmp0";
const char* const kDiscoveryTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
const char* const kAnonymous = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";

constexpr size_t kMaxListItems = 32;

// Splits at any run of whitespace, so an empty or blank text gives an empty list, which matches()
// treats as no condition.
std::vector<std::string> words(const std::string& p_strText) {
    std::vector<std::string> vecOut;
    std::istringstream in(p_strText);
    for (std::string strWord; in >> strWord;) vecOut.push_back(strWord);
    return vecOut;
}

// The namespace a prefix stands for where p_node is.
std::string prefixNamespace(pugi::xml_node p_node, const std::string& p_strPrefix) {
    // pugixml does not resolve prefixes inside text, so the declaration is looked up by attribute
    // name: dn becomes xmlns:dn, and an empty prefix means the default namespace.
    const std::string strAttr = p_strPrefix.empty() ? "xmlns" : "xmlns:" + p_strPrefix;
    // Walks from the element outwards, so the nearest declaration wins, as XML scoping requires.
    for (pugi::xml_node node = p_node; node && node.type() == pugi::node_element;
         node = node.parent())
        if (pugi::xml_attribute attr = node.attribute(strAttr.c_str())) return attr.value();
    return "";
}

std::string joined(const std::vector<std::string>& p_vec) {
    std::string strOut;
    for (const std::string& strItem : p_vec) strOut += (strOut.empty() ? "" : " ") + strItem;
    return strOut;
}

// scheme, authority and path segments of a URI; false for one without a scheme.
bool splitUri(const std::string& p_strUri, std::string& p_strScheme, std::string& p_strAuthority,
              std::vector<std::string>& p_vecSegments) {
    const size_t nColon = p_strUri.find(':');
    if (nColon == std::string::npos || nColon == 0) return false;
    p_strScheme = p_strUri.substr(0, nColon);
    std::string strRest = p_strUri.substr(nColon + 1);
    // A query or fragment takes no part in the match.
    strRest = strRest.substr(0, strRest.find_first_of("?#"));
    p_strAuthority.clear();
    if (strRest.compare(0, 2, "//") == 0) {
        const size_t nSlash = strRest.find('/', 2);
        p_strAuthority =
            strRest.substr(2, nSlash == std::string::npos ? std::string::npos : nSlash - 2);
        strRest = nSlash == std::string::npos ? "" : strRest.substr(nSlash);
    }
    p_vecSegments.clear();
    // Empty segments are skipped, so /name/ and /name split alike. At the last segment nNext is
    // the size, and nPos goes one past it, which ends the loop.
    for (size_t nPos = 0; nPos <= strRest.size();) {
        const size_t nNext = std::min(strRest.find('/', nPos), strRest.size());
        if (nNext > nPos) p_vecSegments.push_back(strRest.substr(nPos, nNext - nPos));
        nPos = nNext + 1;
    }
    return true;
}

// Returns the empty Body for the caller to fill. The node is a handle into p_doc, so the document
// must outlive it. Each call uses up one message number, whether or not the text is later sent.
pugi::xml_node envelopeWithHeader(pugi::xml_document& p_doc, const std::string& p_strAction,
                                  const std::string& p_strTo, const std::string& p_strRelatesTo,
                                  AppSequence& p_stSequence) {
    pugi::xml_node decl = p_doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node envelope = p_doc.append_child("env:Envelope");
    envelope.append_attribute("xmlns:env") = kSoapEnvelopeNs;
    envelope.append_attribute("xmlns:wsa") = kAddressingNs;
    envelope.append_attribute("xmlns:d") = kDiscoveryNs;
    // This prefix and the next appear only inside the text of d:Types, so the declarations look
    // unused, but receivers need them to resolve the type names.
    envelope.append_attribute("xmlns:dn") = kNetworkNs;
    envelope.append_attribute("xmlns:tds") = kDeviceWsdlNs;
    pugi::xml_node header = envelope.append_child("env:Header");
    header.append_child("wsa:MessageID").text() = ("urn:uuid:" + randomUuid()).c_str();
    if (!p_strRelatesTo.empty())
        header.append_child("wsa:RelatesTo").text() = p_strRelatesTo.c_str();
    header.append_child("wsa:To").text() = p_strTo.c_str();
    header.append_child("wsa:Action").text() =
        (std::string(kDiscoveryNs) + "/" + p_strAction).c_str();
    pugi::xml_node sequence = header.append_child("d:AppSequence");
    sequence.append_attribute("InstanceId") = (unsigned long long)p_stSequence.instanceId;
    // Incremented before use, so a sequence that starts at 0 numbers its first message 1.
    sequence.append_attribute("MessageNumber") = (unsigned long long)++p_stSequence.messageNumber;
    return envelope.append_child("env:Body");
}

void addEndpoint(pugi::xml_node p_parent, const DiscoveryIdentity& p_stIdentity, bool p_bWhole) {
    p_parent.append_child("wsa:EndpointReference").append_child("wsa:Address").text() =
        p_stIdentity.endpoint.c_str();
    // Bye stops here, since it names the endpoint alone.
    if (!p_bWhole) return;
    p_parent.append_child("d:Types").text() = "dn:NetworkVideoTransmitter tds:Device";
    p_parent.append_child("d:Scopes").text() = joined(p_stIdentity.scopes).c_str();
    p_parent.append_child("d:XAddrs").text() = joined(p_stIdentity.xaddrs).c_str();
    p_parent.append_child("d:MetadataVersion").text() = p_stIdentity.metadataVersion;
}

// Raw format adds no indentation or line breaks, which keeps the datagram small.
std::string printed(const pugi::xml_document& p_doc) {
    std::ostringstream out;
    p_doc.save(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace

bool readDiscoveryRequest(const std::string& p_strDatagram, DiscoveryRequest& p_stRequest) {
    if (p_strDatagram.size() > kMaxDatagramBytes) return false;
    SoapRequest stSoap;
    SoapFault stFault;
    if (!readSoapRequest(p_strDatagram, stSoap, stFault) || stSoap.operationNs != kDiscoveryNs)
        return false;
    // Filled apart and moved out only at the end, so a refused datagram leaves p_stRequest as it
    // was.
    DiscoveryRequest stOut;
    pugi::xml_node header = childNs(stSoap.doc->document_element(), kSoapEnvelopeNs, "Header");
    const std::string strAction = childNs(header, kAddressingNs, "Action").text().get();
    stOut.messageId = childNs(header, kAddressingNs, "MessageID").text().get();
    // The id is copied into the answer's RelatesTo, so it must be present and its length is
    // bounded.
    if (stOut.messageId.empty() || stOut.messageId.size() > 256) return false;
    // The Action header and the body element must name the same message; a Probe body with the
    // Resolve action is dropped.
    if (stSoap.operation == "Probe" && strAction == std::string(kDiscoveryNs) + "/Probe") {
        stOut.kind = DiscoveryRequest::Probe;
        pugi::xml_node types = childNs(stSoap.body, kDiscoveryNs, "Types");
        for (const std::string& strType : words(types.text().get())) {
            const size_t nColon = strType.find(':');
            // dn:Device splits into prefix dn and local name Device; a name with no colon takes
            // the default namespace.
            const std::string strPrefix =
                nColon == std::string::npos ? "" : strType.substr(0, nColon);
            QName stName{prefixNamespace(types, strPrefix),
                         nColon == std::string::npos ? strType : strType.substr(nColon + 1)};
            if (stName.ns.empty() && !strPrefix.empty()) return false;  // an undeclared prefix
            stOut.types.push_back(stName);
        }
        pugi::xml_node scopes = childNs(stSoap.body, kDiscoveryNs, "Scopes");
        stOut.scopes = words(scopes.text().get());
        // An absent MatchBy reads as empty, which scopeMatches takes as the RFC 3986 rule.
        stOut.matchBy = scopes.attribute("MatchBy").value();
        if (stOut.types.size() > kMaxListItems || stOut.scopes.size() > kMaxListItems) return false;
    } else if (stSoap.operation == "Resolve" &&
               strAction == std::string(kDiscoveryNs) + "/Resolve") {
        stOut.kind = DiscoveryRequest::Resolve;
        stOut.endpoint = childNs(childNs(stSoap.body, kAddressingNs, "EndpointReference"),
                                 kAddressingNs, "Address")
                             .text()
                             .get();
        if (stOut.endpoint.empty()) return false;
    } else {
        return false;
    }
    p_stRequest = std::move(stOut);
    return true;
}

bool scopeMatches(const std::string& p_strProbe, const std::string& p_strScope,
                  const std::string& p_strMatchBy) {
    if (p_strMatchBy == kStrcmp0) return p_strProbe == p_strScope;
    // A rule that is not known here matches no scope, so a Probe that uses it with scopes gets no
    // answer.
    if (!p_strMatchBy.empty() && p_strMatchBy != kRfc3986) return false;
    std::string strSchemeA, strAuthorityA, strSchemeB, strAuthorityB;
    std::vector<std::string> vecA, vecB;
    if (!splitUri(p_strProbe, strSchemeA, strAuthorityA, vecA) ||
        !splitUri(p_strScope, strSchemeB, strAuthorityB, vecB))
        return false;
    // Scheme and authority compare without regard to case, path segments with it. The size test
    // also keeps vecB[i] in range below.
    if (strcasecmp(strSchemeA.c_str(), strSchemeB.c_str()) != 0 ||
        strcasecmp(strAuthorityA.c_str(), strAuthorityB.c_str()) != 0 || vecA.size() > vecB.size())
        return false;
    // Whole segments are compared: the probe path /name matches /name/sensorctl, but /name/sensor
    // does not.
    for (size_t i = 0; i < vecA.size(); ++i)
        if (vecA[i] != vecB[i]) return false;
    return true;
}

bool matches(const DiscoveryRequest& p_stRequest, const DiscoveryIdentity& p_stIdentity) {
    if (p_stRequest.kind == DiscoveryRequest::Resolve)
        return p_stRequest.endpoint == p_stIdentity.endpoint;
    // A Probe that lists no types and no scopes falls through both loops and matches.
    for (const QName& stType : p_stRequest.types) {
        const bool bOurs = (stType.ns == kNetworkNs && stType.local == "NetworkVideoTransmitter") ||
                           (stType.ns == kDeviceWsdlNs && stType.local == "Device");
        if (!bOurs) return false;
    }
    // Each probe scope needs at least one device scope, but one device scope may satisfy several.
    for (const std::string& strProbe : p_stRequest.scopes) {
        bool bFound = false;
        for (const std::string& strScope : p_stIdentity.scopes)
            bFound = bFound || scopeMatches(strProbe, strScope, p_stRequest.matchBy);
        if (!bFound) return false;
    }
    return true;
}

std::string helloText(const DiscoveryIdentity& p_stIdentity, AppSequence& p_stSequence) {
    pugi::xml_document doc;
    pugi::xml_node body = envelopeWithHeader(doc, "Hello", kDiscoveryTo, "", p_stSequence);
    addEndpoint(body.append_child("d:Hello"), p_stIdentity, true);
    return printed(doc);
}

std::string byeText(const DiscoveryIdentity& p_stIdentity, AppSequence& p_stSequence) {
    pugi::xml_document doc;
    pugi::xml_node body = envelopeWithHeader(doc, "Bye", kDiscoveryTo, "", p_stSequence);
    addEndpoint(body.append_child("d:Bye"), p_stIdentity, false);
    return printed(doc);
}

std::string matchText(const DiscoveryRequest& p_stRequest, const DiscoveryIdentity& p_stIdentity,
                      AppSequence& p_stSequence) {
    const bool bProbe = p_stRequest.kind == DiscoveryRequest::Probe;
    pugi::xml_document doc;
    // The anonymous To and the RelatesTo id mark this as a reply to one sender, where Hello and
    // Bye address the discovery group.
    pugi::xml_node body = envelopeWithHeader(doc, bProbe ? "ProbeMatches" : "ResolveMatches",
                                             kAnonymous, p_stRequest.messageId, p_stSequence);
    pugi::xml_node match =
        bProbe ? body.append_child("d:ProbeMatches").append_child("d:ProbeMatch")
               : body.append_child("d:ResolveMatches").append_child("d:ResolveMatch");
    addEndpoint(match, p_stIdentity, true);
    return printed(doc);
}

}  // namespace onvif
