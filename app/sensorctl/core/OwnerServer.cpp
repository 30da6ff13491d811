#include "OwnerServer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "ApiWire.h"
#include "LineIo.h"
#include "RootOwner.h"

namespace sensorctl {

bool OwnerServer::clearPath(const std::string& p_strRoot, bool& p_bReplaced,
                            std::string& p_strError) {
    const std::string strPath = socketPath(p_strRoot);
    p_bReplaced = false;
    switch (inspectSocket(strPath, p_strError)) {
        case SocketPath::Missing:
            return true;
        case SocketPath::Ours:
            // The lock is ours, so whoever made this socket is gone: it is never connected to.
            if (unlink(strPath.c_str()) != 0) {
                p_strError = "cannot remove " + strPath + ": " + strerror(errno);
                return false;
            }
            p_bReplaced = true;
            return true;
        default:
            return false;
    }
}

bool OwnerServer::listen(const std::string& p_strRoot, std::string& p_strError) {
    m_strPath = socketPath(p_strRoot);
    sockaddr_un stAddr;
    if (!socketAddress(m_strPath, stAddr, p_strError)) return false;
    m_nListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // No client can connect before listen(), so the mode is set in between.
    if (m_nListen < 0 || bind(m_nListen, (sockaddr*)&stAddr, sizeof stAddr) != 0 ||
        chmod(m_strPath.c_str(), 0600) != 0 || ::listen(m_nListen, 16) != 0 ||
        pipe2(m_nWake, O_CLOEXEC) != 0) {
        p_strError = "cannot listen on " + m_strPath + ": " + strerror(errno);
        return false;
    }
    m_thrAccept = std::thread([this] { acceptLoop(); });
    m_thrBeat = std::thread([this] { beatLoop(); });
    return true;
}

bool OwnerServer::isSignOfLife(const nlohmann::json& p_json) {
    return p_json.is_object() && p_json.size() == 1 && p_json.contains("alive");
}

// One thread for all clients: a client that does not read never holds it up.
void OwnerServer::beatLoop() {
    static const std::string kLine = "{\"alive\":true}\n";
    std::unique_lock<std::mutex> lock(m_mtx);
    while (!m_cvStop.wait_for(lock, kBeat, [this] { return m_bStopping; }))
        for (const auto& client : m_mapClients) {
            Client& stClient = *client.second;
            if (!stClient.busy || !stClient.write.try_lock()) continue;
            const ssize_t nSent =
                send(stClient.fd, kLine.data(), kLine.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            // Half a line would spoil the answer after it: a client that takes
            // so little is cut off.
            if (nSent > 0 && (size_t)nSent < kLine.size()) shutdown(stClient.fd, SHUT_RDWR);
            stClient.write.unlock();
        }
}

void OwnerServer::acceptLoop() {
    for (;;) {
        struct pollfd stFds[2] = {{m_nListen, POLLIN, 0}, {m_nWake[0], POLLIN, 0}};
        if (poll(stFds, 2, -1) < 0 && errno != EINTR) return;
        if (stFds[1].revents) return;
        if (!(stFds[0].revents & POLLIN)) continue;
        const int nFd = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (nFd < 0) continue;
        struct ucred stPeer = {};
        socklen_t nLen = sizeof stPeer;
        LineIo io(nFd, kMaxRequest);
        const bool bSameUser = getsockopt(nFd, SOL_SOCKET, SO_PEERCRED, &stPeer, &nLen) == 0 &&
                               stPeer.uid == geteuid();
        std::unique_lock<std::mutex> lock(m_mtx);
        const char* szRefusal = !bSameUser ? "only the owner's own user may attach"
                                : m_mapClients.size() >= kMaxClients ? "too many clients attached"
                                                                     : nullptr;
        if (szRefusal) {
            lock.unlock();
            io.write(nlohmann::json(refusal<Done>(failure("attach", said(szRefusal)))));
            close(nFd);
            continue;
        }
        const int nId = ++m_nNextId;
        auto pClient = std::make_shared<Client>();
        pClient->fd = nFd;
        m_mapClients.emplace(nId, pClient);
        m_mapThreads.emplace(nId, std::thread([this, nId, pClient] { serve(nId, pClient); }));
        lock.unlock();
        reap();
    }
}

void OwnerServer::reap() {
    std::vector<std::thread> vecDone;
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        for (int nId : m_vecLeft) {
            vecDone.push_back(std::move(m_mapThreads[nId]));
            m_mapThreads.erase(nId);
        }
        m_vecLeft.clear();
    }
    for (std::thread& thr : vecDone) thr.join();
}

void OwnerServer::serve(int p_nId, const std::shared_ptr<Client>& p_pClient) {
    const int nFd = p_pClient->fd;
    LineIo io(nFd, kMaxRequest);
    nlohmann::json request;
    std::string strWhy;
    // A shell at its prompt keeps its connection; one that never asks anything does not.
    bool bFirst = true;
    while (io.read(request, strWhy, bFirst ? (int)kAlive.count() : -1)) {
        bFirst = false;
        {
            std::lock_guard<std::mutex> lock(m_mtx);
            p_pClient->busy = true;
        }
        const nlohmann::json answer = dispatch(m_objApi, request);
        {
            std::lock_guard<std::mutex> lock(m_mtx);
            p_pClient->busy = false;
        }
        std::lock_guard<std::mutex> write(p_pClient->write);
        if (!io.write(answer)) break;
    }
    if (!strWhy.empty()) {
        const std::string strReason = io.timedOut() ? "no request came within " +
                                                          std::to_string(kAlive.count() / 1000) +
                                                          " s; the connection is closed"
                                                    : "refused " + strWhy;
        std::lock_guard<std::mutex> write(p_pClient->write);
        io.write(nlohmann::json(refusal<Done>(failure("attach", said(strReason)))));
    }
    std::lock_guard<std::mutex> lock(m_mtx);
    close(nFd);
    m_mapClients.erase(p_nId);
    m_vecLeft.push_back(p_nId);
    m_cvIdle.notify_all();
}

void OwnerServer::stop(bool p_bWait) {
    if (m_nListen < 0) return;
    if (m_thrAccept.joinable()) {
        if (write(m_nWake[1], "x", 1) != 1) {
        }
        m_thrAccept.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_bStopping = true;
    }
    m_cvStop.notify_all();
    if (m_thrBeat.joinable()) m_thrBeat.join();
    // The path goes first, so a later client waits for the lock instead of this socket.
    unlink(m_strPath.c_str());
    close(m_nListen);
    m_nListen = -1;
    std::unique_lock<std::mutex> lock(m_mtx);
    if (!p_bWait)
        for (const auto& client : m_mapClients) shutdown(client.second->fd, SHUT_RDWR);
    m_cvIdle.wait(lock, [this] { return m_mapClients.empty(); });
    lock.unlock();
    reap();
    for (int& nFd : m_nWake) {
        if (nFd >= 0) close(nFd);
        nFd = -1;
    }
}

}  // namespace sensorctl
