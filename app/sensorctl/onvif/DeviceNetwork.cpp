/*
 * Describes the network interfaces that are up and picks the one a client's address belongs to.
 * upInterfaces gathers the system's entries, one for each address, into one record per interface
 * name. servingInterface cuts the host out of the address with hostOf and compares it as text with
 * the IPv4 addresses found, with loopback as the fallback. The list is read anew on each call, so
 * nothing is cached.
 */
#include "DeviceNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>

#include <fstream>

namespace onvif {

namespace {

std::string sysText(const std::string& p_strInterface, const char* p_szFile) {
    // Interface names come from the kernel; they hold no '/'.
    std::ifstream in("/sys/class/net/" + p_strInterface + "/" + p_szFile);
    // A file that cannot be read leaves the line empty; upInterfaces turns that into the zero
    // hardware address or an MTU of 0.
    std::string strLine;
    std::getline(in, strLine);
    return strLine;
}

int prefixOf(const struct sockaddr* p_pMask) {
    if (!p_pMask) return 32;
    const uint32_t nMask = ntohl(reinterpret_cast<const sockaddr_in*>(p_pMask)->sin_addr.s_addr);
    int nBits = 0;
    for (uint32_t n = nMask; n & 0x80000000u; n <<= 1) ++nBits;
    return nBits;
}

}  // namespace

std::string hostOf(const std::string& p_strAddress) {
    const size_t nStart = p_strAddress.find("://");
    std::string strHost =
        nStart == std::string::npos ? p_strAddress : p_strAddress.substr(nStart + 3);
    // The bracket form goes first, because an IPv6 host holds colons itself: "[::1]:80" gives
    // "::1", where a cut at the first colon would leave "[".
    if (!strHost.empty() && strHost[0] == '[') return strHost.substr(1, strHost.find(']') - 1);
    return strHost.substr(0, strHost.find(':'));
}

std::vector<NetworkInterface> upInterfaces() {
    std::vector<NetworkInterface> vecOut;
    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0) return vecOut;
    for (struct ifaddrs* p = pList; p; p = p->ifa_next) {
        if (!p->ifa_addr || !(p->ifa_flags & IFF_UP) ||
            (p->ifa_addr->sa_family != AF_INET && p->ifa_addr->sa_family != AF_INET6))
            continue;
        // Looked up again for every entry, since emplace_back may move the records and leave an
        // older pointer dangling.
        NetworkInterface* pInterface = nullptr;
        for (NetworkInterface& stKnown : vecOut)
            if (stKnown.name == p->ifa_name) pInterface = &stKnown;
        if (!pInterface) {
            vecOut.emplace_back();
            pInterface = &vecOut.back();
            pInterface->name = p->ifa_name;
            pInterface->hwAddress = sysText(p->ifa_name, "address");
            // Six octets written as "aa:bb:cc:dd:ee:ff" take 17 characters; a missing address or
            // one of another length is replaced.
            if (pInterface->hwAddress.size() != 17) pInterface->hwAddress = "00:00:00:00:00:00";
            pInterface->mtu = atoi(sysText(p->ifa_name, "mtu").c_str());
        }
        char szAddress[INET6_ADDRSTRLEN] = {};
        if (p->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr,
                      szAddress, sizeof szAddress);
            pInterface->ipv4.emplace_back(szAddress, prefixOf(p->ifa_netmask));
        } else {
            const in6_addr& stAddress =
                reinterpret_cast<const sockaddr_in6*>(p->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&stAddress)) continue;
            inet_ntop(AF_INET6, &stAddress, szAddress, sizeof szAddress);
            pInterface->ipv6.push_back(szAddress);
        }
    }
    freeifaddrs(pList);
    return vecOut;
}

std::optional<NetworkInterface> servingInterface(const std::string& p_strAddress) {
    const std::string strHost = hostOf(p_strAddress);
    const std::vector<NetworkInterface> vecInterfaces = upInterfaces();
    for (const NetworkInterface& stInterface : vecInterfaces)
        for (const auto& address : stInterface.ipv4)
            if (address.first == strHost) return stInterface;
    // Starts only after every interface was tried for an exact match, as loopback may be listed
    // before the right one.
    for (const NetworkInterface& stInterface : vecInterfaces)
        for (const auto& address : stInterface.ipv4)
            if (address.first.rfind("127.", 0) == 0) return stInterface;
    return {};
}

}  // namespace onvif
