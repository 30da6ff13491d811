/*
 * Turns the bytes of a request into a SoapRequest, or into the fault to answer with. Size is
 * checked before parsing; document type, depth, envelope and body operation follow in that order,
 * and the first failure ends the work. The output request is filled only after these checks pass,
 * so a refused one leaves it untouched. Elements are matched by local name and namespace rather
 * than by prefix, because clients choose their own prefixes. The username token is only copied out
 * here, not verified.
 */
#include "SoapRequest.h"

#include <string.h>

namespace onvif {

const char* const kSoapEnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";

namespace {

const char* const kWsseNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char* const kWsuNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";

SoapFault malformed(const std::string& p_strReason) {
    return senderFault("ter:WellFormed", "", p_strReason);
}

// pugixml builds the tree without recursion, but whoever walks it later might
// not: deeper documents are refused here, walking iteratively.
bool withinDepth(const pugi::xml_node& p_root, int p_nMax) {
    // Children of p_root are level 1, and text nodes count as well: in <a><b>x</b></a> the x is at
    // level 3, so a limit of 2 refuses it.
    int nDepth = 0;
    pugi::xml_node node = p_root.first_child();
    if (!node) return true;
    nDepth = 1;
    while (node) {
        if (nDepth > p_nMax) return false;
        if (node.first_child()) {
            node = node.first_child();
            ++nDepth;
            continue;
        }
        // From a node without children, climb until some ancestor has a next sibling. Arriving
        // back at p_root means the whole tree has been visited.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --nDepth;
            if (node == p_root) return true;
        }
        if (node) node = node.next_sibling();
    }
    return true;
}

std::string childText(pugi::xml_node p_node, const char* p_szNs, const char* p_szLocal) {
    return childNs(p_node, p_szNs, p_szLocal).text().get();
}

}  // namespace

// "s:Body" gives "Body", a name without a colon comes back whole, and "a:" gives an empty string.
std::string localName(const char* p_szName) {
    const char* szColon = strchr(p_szName, ':');
    return szColon ? szColon + 1 : p_szName;
}

std::string namespaceOf(pugi::xml_node p_node) {
    const std::string strName = p_node.name();
    const size_t nColon = strName.find(':');
    // For "s:Envelope" the attribute looked for is "xmlns:s"; a name without a prefix uses the
    // default "xmlns".
    const std::string strAttr =
        nColon == std::string::npos ? "xmlns" : "xmlns:" + strName.substr(0, nColon);
    // Searching from the node outwards lets the nearest declaration win, as XML namespaces
    // require. An undeclared prefix gives an empty string.
    for (pugi::xml_node node = p_node; node && node.type() == pugi::node_element;
         node = node.parent())
        if (pugi::xml_attribute attr = node.attribute(strAttr.c_str())) return attr.value();
    return "";
}

pugi::xml_node childNs(pugi::xml_node p_node, const char* p_szNs, const char* p_szLocal) {
    // A null p_node has no children and so gives a null node, which lets calls be chained without
    // a test in between.
    for (pugi::xml_node child = p_node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child.name()) == p_szLocal &&
            namespaceOf(child) == p_szNs)
            return child;
    return pugi::xml_node();
}

bool readSoapRequest(const std::string& p_strBody, SoapRequest& p_stRequest, SoapFault& p_stFault) {
    if (p_strBody.size() > kMaxRequestBytes) {
        p_stFault = malformed("request larger than " + std::to_string(kMaxRequestBytes) + " bytes");
        return false;
    }
    auto doc = std::make_shared<pugi::xml_document>();
    // The document type is parsed only to be refused: entities and a DTD are
    // never expanded or fetched.
    const pugi::xml_parse_result result =
        doc->load_buffer(p_strBody.data(), p_strBody.size(),
                         pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!result) {
        p_stFault = malformed(std::string("malformed XML: ") + result.description() + " at byte " +
                              std::to_string(result.offset));
        return false;
    }
    for (pugi::xml_node node = doc->first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_doctype) {
            p_stFault = malformed("a document type declaration is not accepted");
            return false;
        }
    if (!withinDepth(*doc, kMaxRequestDepth)) {
        p_stFault =
            malformed("XML nested deeper than " + std::to_string(kMaxRequestDepth) + " levels");
        return false;
    }
    pugi::xml_node envelope = doc->document_element();
    if (localName(envelope.name()) != "Envelope" || namespaceOf(envelope) != kSoapEnvelopeNs) {
        // The upgrade flag makes faultText add the header that names the supported envelope.
        p_stFault = {"env:VersionMismatch", "", "", "not a SOAP 1.2 envelope", 400};
        p_stFault.upgrade = true;
        return false;
    }
    pugi::xml_node body = childNs(envelope, kSoapEnvelopeNs, "Body");
    pugi::xml_node op;
    // A missing Body is a null node here: the loop does not run, op stays null, and the check
    // after it refuses the request.
    for (pugi::xml_node node = body.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        // One operation a request: a second would be answered by nobody.
        if (op) {
            p_stFault = senderFault("ter:InvalidArgVal", "",
                                    "the body holds more than one operation; nothing was done");
            return false;
        }
        op = node;
    }
    // pugixml takes "a:" for a name; a namespace reader would not.
    if (!op || localName(op.name()).empty()) {
        p_stFault = malformed("the envelope has no body operation");
        return false;
    }
    // body is a handle into this document, so the request shares ownership to keep the tree alive
    // for as long as the operation is used.
    p_stRequest.doc = doc;
    p_stRequest.body = op;
    p_stRequest.operation = localName(op.name());
    p_stRequest.operationNs = namespaceOf(op);
    // Clears a token left from an earlier use of the same object; otherwise a request without one
    // would seem to carry credentials.
    p_stRequest.token.reset();
    pugi::xml_node header = childNs(envelope, kSoapEnvelopeNs, "Header");
    pugi::xml_node token = childNs(childNs(header, kWsseNs, "Security"), kWsseNs, "UsernameToken");
    // A request without a token is still read successfully, with the optional left empty. Within a
    // token, missing children become empty strings, so whoever checks it must expect them.
    if (token) {
        UsernameToken stToken;
        stToken.username = childText(token, kWsseNs, "Username");
        pugi::xml_node password = childNs(token, kWsseNs, "Password");
        stToken.password = password.text().get();
        stToken.passwordType = password.attribute("Type").value();
        stToken.nonce = childText(token, kWsseNs, "Nonce");
        stToken.created = childText(token, kWsuNs, "Created");
        p_stRequest.token = stToken;
    }
    return true;
}

}  // namespace onvif
