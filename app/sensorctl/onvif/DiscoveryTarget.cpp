/*
 * Runs the UDP side of WS-Discovery: it joins the multicast groups, announces the device and
 * answers the requests that match it. start picks the interfaces, opens a socket for each family
 * that has some, says Hello if the device is discoverable and starts a thread. That thread polls
 * the sockets, queues answers in receive and sends them in sendDue once their delay is over; it
 * also follows changes of the discovery mode. The message sequence and the announced flag have no
 * lock, because start uses them before the thread exists and stop only after joining it.
 */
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

const char* const kGroup4 = "239.255.255.250";
const char* const kGroup6 = "ff02::c";
// A multicast Probe is answered after a random wait up to this long, so that
// many cameras do not all answer at once.
constexpr int kMaxDelayMs = 500;
constexpr size_t kMaxPending = 16;

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One address family's socket and the interfaces it serves.
struct Served {
    std::string address;  // as an XAddr carries it: "192.0.2.5", "[2001:db8::5]"
    unsigned index = 0;
};

// fd stays -1 until open succeeds, and for a family that serves nothing; poll ignores a negative
// descriptor, and announce and closeAll skip it.
struct Family {
    explicit Family(int p_nDomain) : domain(p_nDomain) {}
    int domain;
    int fd = -1;
    std::vector<Served> served;
};

// An answer waiting for its time. family points at a member of Impl, which outlives the queue, and
// text was built when the request came in.
struct Pending {
    int64_t dueMs;
    const Family* family;
    sockaddr_storage to;
    socklen_t toLen;
    std::string text;
};

// An empty address and both any-addresses count, so listening on :: serves IPv4 interfaces as
// well.
bool wildcard(const std::string& p_strAddress) {
    return p_strAddress.empty() || p_strAddress == "0.0.0.0" || p_strAddress == "::";
}

}  // namespace

struct DiscoveryTarget::Impl {
    DeviceSettings& settings;
    DiscoveryOptions options;
    Family v4{AF_INET};
    Family v6{AF_INET6};
    int wake = -1;
    std::thread thread;
    AppSequence sequence;
    ReplyLimiter limiter;
    std::deque<Pending> pending;
    std::mt19937 random{std::random_device{}()};
    bool announced = false;  // a Hello went out and no Bye since
    std::atomic<bool> stopping{false};

    Impl(DeviceSettings& p_objSettings, DiscoveryOptions p_stOptions)
        : settings(p_objSettings), options(std::move(p_stOptions)) {}

    // Built afresh for each announcement or request, since the scopes can change at run time and
    // the XAddr carries the address of the interface in question.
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

    // The interfaces each family serves: all that are up for a wildcard
    // address (IPv6 only when the server listens on IPv6), else the one
    // holding the address the server listens on.
    void chooseInterfaces() {
        const std::string& strListen = options.listenAddress;
        const bool bV6 = strListen.find(':') != std::string::npos;
        for (const NetworkInterface& stInterface : upInterfaces()) {
            const unsigned nIndex = if_nametoindex(stInterface.name.c_str());
            // The break takes only the first fitting address of an interface, so that a Hello goes
            // out once there and receive finds one entry per index.
            for (const auto& address : stInterface.ipv4)
                if (wildcard(strListen) || address.first == strListen) {
                    v4.served.push_back({address.first, nIndex});
                    break;
                }
            if (!bV6) continue;
            for (const std::string& strAddress : stInterface.ipv6)
                if (strListen == "::" || strAddress == strListen) {
                    // Brackets keep the colons of the address apart from the port in the XAddr.
                    v6.served.push_back({"[" + strAddress + "]", nIndex});
                    break;
                }
        }
    }

    bool open(Family& p_stFamily, std::string& p_strError) {
        if (p_stFamily.served.empty()) return true;
        const bool bV6 = p_stFamily.domain == AF_INET6;
        const int fd = socket(p_stFamily.domain, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int nOn = 1;
        sockaddr_storage stAny = {};
        socklen_t nLen = 0;
        if (bV6) {
            auto* p = reinterpret_cast<sockaddr_in6*>(&stAny);
            p->sin6_family = AF_INET6;
            p->sin6_port = htons((uint16_t)options.udpPort);
            p->sin6_addr = in6addr_any;
            nLen = sizeof *p;
        } else {
            auto* p = reinterpret_cast<sockaddr_in*>(&stAny);
            p->sin_family = AF_INET;
            p->sin_port = htons((uint16_t)options.udpPort);
            nLen = sizeof *p;
        }
        // IPV6_V6ONLY leaves IPv4 traffic to the other socket. The packet info options make the
        // kernel report the arrival interface and destination address, without which receive could
        // neither choose the XAddr nor tell multicast from unicast. The chain stops at the first
        // failure, so errno belongs to that call.
        const bool bOk =
            fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn) == 0 &&
            (bV6 ? setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &nOn, sizeof nOn) == 0 &&
                       setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &nOn, sizeof nOn) == 0
                 : setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &nOn, sizeof nOn) == 0) &&
            bind(fd, reinterpret_cast<sockaddr*>(&stAny), nLen) == 0;
        if (!bOk) {
            p_strError = std::string("discovery: cannot bind UDP port ") +
                         std::to_string(options.udpPort) + (bV6 ? " (IPv6)" : "") + ": " +
                         strerror(errno);
            // Closed after the message is built, as close may change errno.
            if (fd >= 0) close(fd);
            return false;
        }
        // Announcements stay on the link, as the protocol asks. An interface
        // that takes no group (loopback without multicast) still answers
        // Probes sent to it directly.
        const int nHops = 1;
        if (bV6) {
            setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &nHops, sizeof nHops);
            // Membership is per interface, so the group is joined once for each.
            for (const Served& stServed : p_stFamily.served) {
                ipv6_mreq stJoin = {};
                inet_pton(AF_INET6, kGroup6, &stJoin.ipv6mr_multiaddr);
                stJoin.ipv6mr_interface = stServed.index;
                setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &stJoin, sizeof stJoin);
            }
        } else {
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &nHops, sizeof nHops);
            for (const Served& stServed : p_stFamily.served) {
                ip_mreqn stJoin = {};
                inet_pton(AF_INET, kGroup4, &stJoin.imr_multiaddr);
                stJoin.imr_ifindex = (int)stServed.index;
                setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &stJoin, sizeof stJoin);
            }
        }
        p_stFamily.fd = fd;
        return true;
    }

    void sendTo(const Family& p_stFamily, const sockaddr_storage& p_stTo, socklen_t p_nLen,
                const std::string& p_strText) const {
        sendto(p_stFamily.fd, p_strText.data(), p_strText.size(), 0,
               reinterpret_cast<const sockaddr*>(&p_stTo), p_nLen);
    }

    // Hello or Bye to the group, once on each served interface.
    void announce(bool p_bHello) {
        for (const Family* pFamily : {&v4, &v6}) {
            if (pFamily->fd < 0) continue;
            const bool bV6 = pFamily->domain == AF_INET6;
            for (const Served& stServed : pFamily->served) {
                sockaddr_storage stGroup = {};
                socklen_t nLen = 0;
                bool bOk = false;
                if (bV6) {
                    auto* p = reinterpret_cast<sockaddr_in6*>(&stGroup);
                    p->sin6_family = AF_INET6;
                    p->sin6_port = htons((uint16_t)options.udpPort);
                    inet_pton(AF_INET6, kGroup6, &p->sin6_addr);
                    // A link-local group address means nothing without its interface, hence the
                    // scope id as well as IPV6_MULTICAST_IF.
                    p->sin6_scope_id = stServed.index;
                    nLen = sizeof *p;
                    bOk = setsockopt(pFamily->fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &stServed.index,
                                     sizeof stServed.index) == 0;
                } else {
                    auto* p = reinterpret_cast<sockaddr_in*>(&stGroup);
                    p->sin_family = AF_INET;
                    p->sin_port = htons((uint16_t)options.udpPort);
                    inet_pton(AF_INET, kGroup4, &p->sin_addr);
                    nLen = sizeof *p;
                    ip_mreqn stIf = {};
                    stIf.imr_ifindex = (int)stServed.index;
                    bOk = setsockopt(pFamily->fd, IPPROTO_IP, IP_MULTICAST_IF, &stIf,
                                     sizeof stIf) == 0;
                }
                // Where the interface cannot be chosen (qemu's user mode takes no
                // IP_MULTICAST_IF), the routes choose it: right for one interface only.
                if (!bOk && pFamily->served.size() > 1) continue;
                const DiscoveryIdentity stIdentity = identity(stServed);
                sendTo(*pFamily, stGroup, nLen,
                       p_bHello ? helloText(stIdentity, sequence) : byeText(stIdentity, sequence));
            }
        }
        // Set even if no datagram left, so run does not repeat the announcement on each pass.
        announced = p_bHello;
    }

    void receive(const Family& p_stFamily) {
        // One byte more than the limit, so that a datagram of 8193 bytes is seen as too large and
        // not cut to 8192.
        char aBuf[kMaxDatagramBytes + 1];
        char aControl[256];
        sockaddr_storage stFrom = {};
        iovec stIov = {aBuf, sizeof aBuf};
        msghdr stMsg = {};
        stMsg.msg_name = &stFrom;
        stMsg.msg_namelen = sizeof stFrom;
        stMsg.msg_iov = &stIov;
        stMsg.msg_iovlen = 1;
        stMsg.msg_control = aControl;
        stMsg.msg_controllen = sizeof aControl;
        const ssize_t nLen = recvmsg(p_stFamily.fd, &stMsg, MSG_DONTWAIT);
        // Truncated or oversized: dropped unread.
        if (nLen <= 0 || (size_t)nLen > kMaxDatagramBytes || (stMsg.msg_flags & MSG_TRUNC)) return;
        unsigned nIndex = 0;
        bool bMulticast = false;
        for (cmsghdr* p = CMSG_FIRSTHDR(&stMsg); p; p = CMSG_NXTHDR(&stMsg, p)) {
            if (p->cmsg_level == IPPROTO_IP && p->cmsg_type == IP_PKTINFO) {
                in_pktinfo stInfo;
                memcpy(&stInfo, CMSG_DATA(p), sizeof stInfo);
                nIndex = (unsigned)stInfo.ipi_ifindex;
                // The destination address tells a multicast Probe from one sent to this host
                // alone; IN_MULTICAST wants host byte order, hence ntohl.
                bMulticast = IN_MULTICAST(ntohl(stInfo.ipi_addr.s_addr));
            } else if (p->cmsg_level == IPPROTO_IPV6 && p->cmsg_type == IPV6_PKTINFO) {
                in6_pktinfo stInfo;
                memcpy(&stInfo, CMSG_DATA(p), sizeof stInfo);
                nIndex = stInfo.ipi6_ifindex;
                bMulticast = IN6_IS_ADDR_MULTICAST(&stInfo.ipi6_addr);
            }
        }
        // Stays null when the datagram came in on an interface that is not served, which can
        // happen because the socket is bound to the any-address.
        const Served* pServed = nullptr;
        for (const Served& stServed : p_stFamily.served)
            if (stServed.index == nIndex) pServed = &stServed;
        char szFrom[INET6_ADDRSTRLEN] = {};
        uint16_t nPort = 0;
        if (stFrom.ss_family == AF_INET6) {
            const auto* p = reinterpret_cast<const sockaddr_in6*>(&stFrom);
            inet_ntop(AF_INET6, &p->sin6_addr, szFrom, sizeof szFrom);
            nPort = ntohs(p->sin6_port);
        } else {
            const auto* p = reinterpret_cast<const sockaddr_in*>(&stFrom);
            inet_ntop(AF_INET, &p->sin_addr, szFrom, sizeof szFrom);
            nPort = ntohs(p->sin_port);
        }
        // Checked before parsing, so a device that is not discoverable spends no XML work on
        // requests. Port 0 cannot be answered.
        if (!pServed || !settings.discoverable() || nPort == 0) return;
        DiscoveryRequest stRequest;
        if (!readDiscoveryRequest(std::string(aBuf, (size_t)nLen), stRequest)) return;
        const DiscoveryIdentity stIdentity = identity(*pServed);
        if (!matches(stRequest, stIdentity)) return;
        // Comes after the match, so requests for other devices do not count against the sender's
        // limit. The queue is tested first, so a full one drops the request without asking the
        // limiter.
        if (pending.size() >= kMaxPending || !limiter.allow(szFrom, steadyMs())) return;
        // Unicast requests are due at once; run calls sendDue after receive in the same pass, so
        // their answer leaves without another poll.
        const int64_t nDelay =
            bMulticast ? std::uniform_int_distribution<int>(0, kMaxDelayMs)(random) : 0;
        pending.push_back({steadyMs() + nDelay, &p_stFamily, stFrom, stMsg.msg_namelen,
                           matchText(stRequest, stIdentity, sequence)});
    }

    void sendDue() {
        const int64_t nNow = steadyMs();
        // Scans the whole queue, since random delays mean that the front entry is not always due
        // first.
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->dueMs > nNow) {
                ++it;
                continue;
            }
            sendTo(*it->family, it->to, it->toLen, it->text);
            it = pending.erase(it);
        }
    }

    void run() {
        for (;;) {
            // 200 ms bounds how long the poll can put off noticing a change of mode. A pending
            // answer shortens the wait: one due in 50 ms gives 50, and an overdue one gives 0.
            int nTimeout = 200;
            for (const Pending& stPending : pending)
                nTimeout = (int)std::max<int64_t>(
                    0, std::min<int64_t>(nTimeout, stPending.dueMs - steadyMs()));
            pollfd aFds[3] = {{wake, POLLIN, 0}, {v4.fd, POLLIN, 0}, {v6.fd, POLLIN, 0}};
            // A signal leaves revents at the 0 they were set to, so after EINTR the pass goes on
            // and finds no input.
            if (poll(aFds, 3, nTimeout) < 0 && errno != EINTR) return;
            if (aFds[0].revents || stopping) return;
            // SetDiscoveryMode takes effect here: a Hello or a Bye says so.
            if (settings.discoverable() != announced) {
                // Answers queued under the former mode are dropped, so none follows the Bye.
                pending.clear();
                announce(settings.discoverable());
            }
            if (aFds[1].revents & POLLIN) receive(v4);
            if (aFds[2].revents & POLLIN) receive(v6);
            sendDue();
        }
    }

    // Setting each descriptor to -1 lets this run twice, as it does when the destructor follows
    // stop.
    void closeAll() {
        for (int* pFd : {&v4.fd, &v6.fd, &wake})
            if (*pFd >= 0) {
                close(*pFd);
                *pFd = -1;
            }
    }
};

DiscoveryTarget::DiscoveryTarget(DeviceSettings& p_objSettings, DiscoveryOptions p_stOptions)
    : m_pImpl(new Impl(p_objSettings, std::move(p_stOptions))) {}

DiscoveryTarget::~DiscoveryTarget() {
    // stop joins the thread, which uses Impl, so it must come before the delete; destroying a
    // joinable std::thread would end the program.
    stop();
    m_pImpl->closeAll();
    delete m_pImpl;
}

bool DiscoveryTarget::start(std::string& p_strError) {
    Impl& impl = *m_pImpl;
    impl.chooseInterfaces();
    if (impl.v4.served.empty() && impl.v6.served.empty()) {
        p_strError = "discovery: no interface serves " + impl.options.listenAddress;
        return false;
    }
    if (!impl.open(impl.v4, p_strError) || !impl.open(impl.v6, p_strError)) {
        impl.closeAll();
        return false;
    }
    impl.wake = eventfd(0, EFD_CLOEXEC);
    if (impl.wake < 0) {
        p_strError = std::string("discovery: ") + strerror(errno);
        impl.closeAll();
        return false;
    }
    // Announced before the thread starts, so run finds the flag equal to the mode and does not
    // send a second Hello.
    if (impl.settings.discoverable()) impl.announce(true);
    impl.thread = std::thread([&impl] { impl.run(); });
    return true;
}

void DiscoveryTarget::stop() {
    Impl& impl = *m_pImpl;
    // There is no thread to end if start failed or was not called, or if stop has already run.
    if (!impl.thread.joinable()) return;
    // Should the wake-up not be written, the thread sees the flag within its poll.
    impl.stopping = true;
    const uint64_t nOne = 1;
    (void)!write(impl.wake, &nOne, sizeof nOne);
    // The order matters: the join ends the thread's use of the sequence and sockets, the Bye still
    // needs the sockets, and only then are they closed.
    impl.thread.join();
    if (impl.announced) impl.announce(false);
    impl.closeAll();
}

}  // namespace onvif
