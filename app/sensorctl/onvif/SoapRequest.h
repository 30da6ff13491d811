// Reads one SOAP 1.2 request: the envelope, the WS-Security UsernameToken of
// its header and the operation element of its body. The reader is bounded and
// refuses what an XML bomb needs, so anything a client sends is safe to read.
#ifndef ONVIF_SOAPREQUEST_H
#define ONVIF_SOAPREQUEST_H

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "SoapFault.h"

namespace onvif {

constexpr size_t kMaxRequestBytes = 64 * 1024;
constexpr int kMaxRequestDepth = 32;

extern const char* const kSoapEnvelopeNs;

struct UsernameToken {
    std::string username;
    std::string password;
    std::string passwordType;  // the Type attribute as sent
    std::string nonce;         // base64 as sent
    std::string created;       // xs:dateTime as sent
};

struct SoapRequest {
    std::shared_ptr<pugi::xml_document> doc;
    std::string operation;    // local name of the body's element
    std::string operationNs;  // its namespace
    pugi::xml_node body;      // the operation element
    std::optional<UsernameToken> token;
};

// The namespace a node's (or an attribute's) prefix stands for, found in the
// xmlns declarations of the node and its ancestors.
std::string namespaceOf(pugi::xml_node p_node);
std::string localName(const char* p_szName);
// The first child element with that local name and namespace.
pugi::xml_node childNs(pugi::xml_node p_node, const char* p_szNs, const char* p_szLocal);

// False with a sender fault for anything that is not one well-formed SOAP 1.2
// envelope within the bounds.
bool readSoapRequest(const std::string& p_strBody, SoapRequest& p_stRequest, SoapFault& p_stFault);

}  // namespace onvif

#endif
