// A network of the test's own: the process enters new user and network
// namespaces, with the documentation address 192.0.2.1 on their loopback
// device, so a server can listen beyond loopback with its client beside it.
#ifndef TESTNETWORK_H
#define TESTNETWORK_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <stdio.h>
#include <netinet/in.h>
#include <sched.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

constexpr const char* kTestAddress = "192.0.2.1";
// 192.0.2.1 to 192.0.2.kTestAddresses are on the namespace's loopback device.
constexpr int kTestAddresses = 64;

namespace testnet {

inline bool writeText(const char* p_pPath, const std::string& p_strText) {
    const int fd = open(p_pPath, O_WRONLY | O_CLOEXEC);
    const bool bOk =
        fd >= 0 && write(fd, p_strText.data(), p_strText.size()) == (ssize_t)p_strText.size();
    if (fd >= 0) close(fd);
    return bOk;
}

inline std::string enter() {
    const uid_t nUid = getuid();
    const gid_t nGid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("cannot make a network namespace: ") + strerror(errno);
    if (!writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", "0 " + std::to_string(nUid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(nGid) + " 1"))
        return std::string("cannot map the user into the namespace: ") + strerror(errno);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq stLo = {};
    strcpy(stLo.ifr_name, "lo");
    bool bOk = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &stLo) == 0;
    stLo.ifr_flags |= IFF_UP;
    bOk = bOk && ioctl(fd, SIOCSIFFLAGS, &stLo) == 0;
    // 192.0.2.1 serves; the further ones are clients of their own.
    for (int n = 1; n <= kTestAddresses && bOk; ++n) {
        ifreq stAlias = {};
        snprintf(stAlias.ifr_name, sizeof stAlias.ifr_name, "lo:%d", n);
        sockaddr_in stAddr = {};
        stAddr.sin_family = AF_INET;
        inet_pton(AF_INET, ("192.0.2." + std::to_string(n)).c_str(), &stAddr.sin_addr);
        memcpy(&stAlias.ifr_addr, &stAddr, sizeof stAddr);
        bOk = ioctl(fd, SIOCSIFADDR, &stAlias) == 0;
    }
    const std::string strWhy = bOk ? "" : std::string("cannot add the address: ") + strerror(errno);
    if (fd >= 0) close(fd);
    return strWhy;
}

}  // namespace testnet

// Once per process, while it has a single thread: empty, or why there is no such network.
inline const std::string& enterTestNetwork() {
    static const std::string strWhy = testnet::enter();
    return strWhy;
}

#endif
