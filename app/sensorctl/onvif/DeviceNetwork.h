// The network interface a client reached the services on, as
// GetNetworkInterfaces and the discovery target describe it.
#ifndef ONVIF_DEVICENETWORK_H
#define ONVIF_DEVICENETWORK_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace onvif {

struct NetworkInterface {
    std::string name;
    std::string hwAddress;  // "00:00:00:00:00:00" for one without
    int mtu = 0;
    std::vector<std::pair<std::string, int>> ipv4;  // address, prefix length
    std::vector<std::string> ipv6;  // not link-local: an address a URI can carry as it is
};

// The host of an address such as "https://192.0.2.5:8443" or "http://[::1]:80".
std::string hostOf(const std::string& p_strAddress);
// The interface holding the address's host; a host that is a name, or held
// by none, is taken as loopback.
std::optional<NetworkInterface> servingInterface(const std::string& p_strAddress);
// Every interface that is up, with its addresses.
std::vector<NetworkInterface> upInterfaces();

}  // namespace onvif

#endif
