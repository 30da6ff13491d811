// WS-Discovery (2005/04, over WS-Addressing 2004/08) messages of a target
// service: the Probe and Resolve it reads from a datagram, whether they match
// this device, and the Hello, Bye and matches it sends.
#ifndef ONVIF_DISCOVERYMESSAGE_H
#define ONVIF_DISCOVERYMESSAGE_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace onvif {

// Larger datagrams are dropped unread: a Probe is a few hundred bytes.
constexpr size_t kMaxDatagramBytes = 8 * 1024;

struct QName {
    std::string ns;
    std::string local;
};

struct DiscoveryRequest {
    enum Kind { Probe, Resolve } kind = Probe;
    std::string messageId;
    std::vector<QName> types;         // Probe: every one must be the device's
    std::vector<std::string> scopes;  // Probe: each must match one of the device's
    std::string matchBy;              // Probe: the scope rule, empty for the default
    std::string endpoint;             // Resolve: the address of the endpoint asked for
};

// False for anything that is not one Probe or Resolve of these versions
// within the bounds; such a datagram is dropped and changes nothing.
bool readDiscoveryRequest(const std::string& p_strDatagram, DiscoveryRequest& p_stRequest);

// What the device is, as its messages say it.
struct DiscoveryIdentity {
    std::string endpoint;  // "urn:uuid:..."
    std::vector<std::string> scopes;
    std::vector<std::string> xaddrs;
    unsigned metadataVersion = 1;
};

// Whether a Probe's types and scopes (by its rule) match, or a Resolve names the device.
bool matches(const DiscoveryRequest& p_stRequest, const DiscoveryIdentity& p_stIdentity);
// The RFC 3986 rule of WS-Discovery: scheme and authority alike, and the
// probe's path segments a prefix of the device's.
bool scopeMatches(const std::string& p_strProbe, const std::string& p_strScope,
                  const std::string& p_strMatchBy);

// Message numbers of one instance of the target, as AppSequence carries them.
struct AppSequence {
    uint64_t instanceId = 1;
    uint64_t messageNumber = 0;
};

std::string helloText(const DiscoveryIdentity& p_stIdentity, AppSequence& p_stSequence);
std::string byeText(const DiscoveryIdentity& p_stIdentity, AppSequence& p_stSequence);
// The ProbeMatches or ResolveMatches answering p_stRequest.
std::string matchText(const DiscoveryRequest& p_stRequest, const DiscoveryIdentity& p_stIdentity,
                      AppSequence& p_stSequence);

}  // namespace onvif

#endif
