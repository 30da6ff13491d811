#include "DiscoveryTarget.h"

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <random>
#include <vector>

#include "DeviceNetwork.h"
#include "DiscoveryMessage.h"
#include "ReplyLimiter.h"

namespace onvif {

namespace {

const char* const kGroup = "239.255.255.250";
// A multicast Probe is answered after a random wait up to this long, so that
// many cameras do not all answer at once.
constexpr int kMaxDelayMs = 500;
constexpr size_t kMaxPending = 16;

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Served {
    std::string name;
    std::string address;
    unsigned index = 0;
};

struct Pending {
    int64_t dueMs;
    sockaddr_in to;
    std::string text;
};

}  // namespace

struct DiscoveryTarget::Impl {
    DeviceSettings& settings;
    DiscoveryOptions options;
    int fd = -1;
    int wake = -1;
    std::thread thread;
    std::vector<Served> served;
    AppSequence sequence;
    ReplyLimiter limiter;
    std::deque<Pending> pending;
    std::mt19937 random{std::random_device{}()};
    bool announced = false;  // a Hello went out and no Bye since
    std::atomic<bool> stopping{false};

    Impl(DeviceSettings& p_objSettings, DiscoveryOptions p_stOptions)
        : settings(p_objSettings), options(std::move(p_stOptions)) {}

    DiscoveryIdentity identity(const Served& p_stServed) const {
        DiscoveryIdentity stIdentity;
        stIdentity.endpoint = settings.endpoint();
        stIdentity.scopes = settings.scopes();
        stIdentity.metadataVersion = settings.metadataVersion();
        stIdentity.xaddrs = {std::string(options.tls ? "https://" : "http://") +
                             p_stServed.address + ":" + std::to_string(options.httpPort) +
                             "/onvif/device_service"};
        return stIdentity;
    }

    void sendTo(const sockaddr_in& p_stTo, const std::string& p_strText) const {
        sendto(fd, p_strText.data(), p_strText.size(), 0,
               reinterpret_cast<const sockaddr*>(&p_stTo), sizeof p_stTo);
    }

    // Hello or Bye to the group, once on each served interface.
    void announce(bool p_bHello) {
        sockaddr_in stGroup = {};
        stGroup.sin_family = AF_INET;
        stGroup.sin_port = htons((uint16_t)options.udpPort);
        inet_pton(AF_INET, kGroup, &stGroup.sin_addr);
        for (const Served& stServed : served) {
            in_addr stIf = {};
            inet_pton(AF_INET, stServed.address.c_str(), &stIf);
            if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &stIf, sizeof stIf) != 0) continue;
            const DiscoveryIdentity stIdentity = identity(stServed);
            sendTo(stGroup,
                   p_bHello ? helloText(stIdentity, sequence) : byeText(stIdentity, sequence));
        }
        announced = p_bHello;
    }

    const Served* servedAt(unsigned p_nIndex) const {
        for (const Served& stServed : served)
            if (stServed.index == p_nIndex) return &stServed;
        return nullptr;
    }

    void receive() {
        char aBuf[kMaxDatagramBytes + 1];
        char aControl[256];
        sockaddr_in stFrom = {};
        iovec stIov = {aBuf, sizeof aBuf};
        msghdr stMsg = {};
        stMsg.msg_name = &stFrom;
        stMsg.msg_namelen = sizeof stFrom;
        stMsg.msg_iov = &stIov;
        stMsg.msg_iovlen = 1;
        stMsg.msg_control = aControl;
        stMsg.msg_controllen = sizeof aControl;
        const ssize_t nLen = recvmsg(fd, &stMsg, MSG_DONTWAIT);
        // Truncated or oversized: dropped unread.
        if (nLen <= 0 || (size_t)nLen > kMaxDatagramBytes || (stMsg.msg_flags & MSG_TRUNC)) return;
        unsigned nIndex = 0;
        bool bMulticast = false;
        for (cmsghdr* p = CMSG_FIRSTHDR(&stMsg); p; p = CMSG_NXTHDR(&stMsg, p))
            if (p->cmsg_level == IPPROTO_IP && p->cmsg_type == IP_PKTINFO) {
                in_pktinfo stInfo;
                memcpy(&stInfo, CMSG_DATA(p), sizeof stInfo);
                nIndex = (unsigned)stInfo.ipi_ifindex;
                bMulticast = IN_MULTICAST(ntohl(stInfo.ipi_addr.s_addr));
            }
        const Served* pServed = servedAt(nIndex);
        if (!pServed || !settings.discoverable() || ntohs(stFrom.sin_port) == 0) return;
        DiscoveryRequest stRequest;
        if (!readDiscoveryRequest(std::string(aBuf, (size_t)nLen), stRequest)) return;
        const DiscoveryIdentity stIdentity = identity(*pServed);
        if (!matches(stRequest, stIdentity)) return;
        char szFrom[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &stFrom.sin_addr, szFrom, sizeof szFrom);
        if (pending.size() >= kMaxPending || !limiter.allow(szFrom, steadyMs())) return;
        const int64_t nDelay =
            bMulticast ? std::uniform_int_distribution<int>(0, kMaxDelayMs)(random) : 0;
        pending.push_back(
            {steadyMs() + nDelay, stFrom, matchText(stRequest, stIdentity, sequence)});
    }

    void sendDue() {
        const int64_t nNow = steadyMs();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->dueMs > nNow) {
                ++it;
                continue;
            }
            sendTo(it->to, it->text);
            it = pending.erase(it);
        }
    }

    void run() {
        for (;;) {
            int nTimeout = 200;
            for (const Pending& stPending : pending)
                nTimeout = (int)std::max<int64_t>(
                    0, std::min<int64_t>(nTimeout, stPending.dueMs - steadyMs()));
            pollfd aFds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(aFds, 2, nTimeout) < 0 && errno != EINTR) return;
            if (aFds[1].revents || stopping) return;
            // SetDiscoveryMode takes effect here: a Hello or a Bye says so.
            if (settings.discoverable() != announced) {
                pending.clear();
                announce(settings.discoverable());
            }
            if (aFds[0].revents & POLLIN) receive();
            sendDue();
        }
    }
};

DiscoveryTarget::DiscoveryTarget(DeviceSettings& p_objSettings, DiscoveryOptions p_stOptions)
    : m_pImpl(new Impl(p_objSettings, std::move(p_stOptions))) {}

DiscoveryTarget::~DiscoveryTarget() {
    stop();
    delete m_pImpl;
}

bool DiscoveryTarget::start(std::string& p_strError) {
    Impl& impl = *m_pImpl;
    const std::string& strListen = impl.options.listenAddress;
    const bool bAll = strListen.empty() || strListen == "0.0.0.0" || strListen == "::";
    for (const NetworkInterface& stInterface : upInterfaces())
        for (const auto& address : stInterface.ipv4)
            if (bAll || address.first == strListen) {
                impl.served.push_back(
                    {stInterface.name, address.first, if_nametoindex(stInterface.name.c_str())});
                break;
            }
    if (impl.served.empty()) {
        p_strError = "discovery: no IPv4 interface serves " + strListen;
        return false;
    }
    impl.fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int nOn = 1;
    sockaddr_in stAny = {};
    stAny.sin_family = AF_INET;
    stAny.sin_port = htons((uint16_t)impl.options.udpPort);
    if (impl.fd < 0 || setsockopt(impl.fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn) != 0 ||
        setsockopt(impl.fd, IPPROTO_IP, IP_PKTINFO, &nOn, sizeof nOn) != 0 ||
        bind(impl.fd, reinterpret_cast<sockaddr*>(&stAny), sizeof stAny) != 0) {
        p_strError = "discovery: cannot bind UDP port " + std::to_string(impl.options.udpPort) +
                     ": " + strerror(errno);
        if (impl.fd >= 0) close(impl.fd);
        impl.fd = -1;
        return false;
    }
    // Announcements stay on the link, as the protocol asks.
    const int nTtl = 1;
    setsockopt(impl.fd, IPPROTO_IP, IP_MULTICAST_TTL, &nTtl, sizeof nTtl);
    // An interface that takes no group (loopback without multicast) still
    // answers Probes sent to it directly.
    for (const Served& stServed : impl.served) {
        ip_mreqn stJoin = {};
        inet_pton(AF_INET, kGroup, &stJoin.imr_multiaddr);
        stJoin.imr_ifindex = (int)stServed.index;
        setsockopt(impl.fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &stJoin, sizeof stJoin);
    }
    impl.wake = eventfd(0, EFD_CLOEXEC);
    if (impl.wake < 0) {
        p_strError = std::string("discovery: ") + strerror(errno);
        close(impl.fd);
        impl.fd = -1;
        return false;
    }
    if (impl.settings.discoverable()) impl.announce(true);
    impl.thread = std::thread([&impl] { impl.run(); });
    return true;
}

void DiscoveryTarget::stop() {
    Impl& impl = *m_pImpl;
    if (!impl.thread.joinable()) return;
    // Should the wake-up not be written, the thread sees the flag within its poll.
    impl.stopping = true;
    const uint64_t nOne = 1;
    (void)!write(impl.wake, &nOne, sizeof nOne);
    impl.thread.join();
    if (impl.announced) impl.announce(false);
    close(impl.wake);
    close(impl.fd);
    impl.wake = impl.fd = -1;
}

}  // namespace onvif
