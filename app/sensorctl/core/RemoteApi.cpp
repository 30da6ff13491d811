#include "RemoteApi.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "ApiWire.h"
#include "OwnerServer.h"
#include "RootOwner.h"

namespace sensorctl {

RemoteApi::~RemoteApi() {
    if (m_nFd >= 0) close(m_nFd);
}

RemoteApi::Attach RemoteApi::attach(const std::string& p_strRoot, int p_nOwner,
                                    std::string& p_strWhy) {
    const std::string strPath = socketPath(p_strRoot);
    switch (inspectSocket(strPath, p_strWhy)) {
        case SocketPath::Missing:
            return Attach::NotYet;
        case SocketPath::Ours:
            break;
        default:
            return Attach::Refused;
    }
    sockaddr_un stAddr;
    if (!socketAddress(strPath, stAddr, p_strWhy)) return Attach::Refused;
    const int nFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0 || connect(nFd, (sockaddr*)&stAddr, sizeof stAddr) != 0) {
        // A socket that nobody listens on was left by an owner that died.
        if (nFd >= 0) close(nFd);
        return Attach::NotYet;
    }
    struct ucred stPeer = {};
    socklen_t nLen = sizeof stPeer;
    if (getsockopt(nFd, SOL_SOCKET, SO_PEERCRED, &stPeer, &nLen) != 0 || stPeer.uid != geteuid()) {
        close(nFd);
        p_strWhy = strPath + " is served by another user's process; not attached";
        return Attach::Refused;
    }
    m_nFd = nFd;
    m_nOwner = stPeer.pid ? stPeer.pid : p_nOwner;
    m_pIo = std::make_unique<LineIo>(nFd, OwnerServer::kMaxAnswer);
    // An owner that is just ending answers nothing here: nothing ran yet, so
    // the caller may try the lock again. A refusal or a hung owner is final.
    const Result<std::string> res = root();
    if (res.ok()) return Attach::Attached;
    close(m_nFd);
    m_nFd = -1;
    if (!m_bAnswered && !m_bSilent) return Attach::NotYet;
    p_strWhy = res.error->message;
    return Attach::Refused;
}

template <class T, class... A>
Result<T> RemoteApi::call(const char* p_szOp, const A&... p_args) {
    nlohmann::json answer;
    std::string strWhy;
    m_bAnswered = m_bSilent = false;
    bool bRead =
        m_pIo && m_pIo->write({{"op", p_szOp}, {"args", nlohmann::json::array({p_args...})}});
    // Signs of life come while a long request runs; a silence past the deadline is a hung owner.
    while (bRead && (bRead = m_pIo->read(answer, strWhy, (int)OwnerServer::kAlive.count())) &&
           OwnerServer::isSignOfLife(answer)) {
    }
    if (bRead) {
        try {
            Result<T> res = answer.get<Result<T>>();
            m_bAnswered = true;
            return res;
        } catch (const nlohmann::json::exception&) {
            strWhy = "an answer that does not fit the operation";
        }
        // A refusal of the connection itself answers whatever was asked.
        if (answer.is_object() && answer.contains("error")) try {
                Result<T> res = refusal<T>(answer["error"].get<Error>());
                m_bAnswered = true;
                return res;
            } catch (const nlohmann::json::exception&) {
            }
    }
    m_bSilent = m_pIo && m_pIo->timedOut();
    m_pIo.reset();
    if (m_bSilent)
        return refusal<T>(failure(p_szOp, said("the owner of the root (process " +
                                               std::to_string(m_nOwner) + ") showed " + strWhy)));
    return refusal<T>(
        failure(p_szOp, said("the owner of the root (process " + std::to_string(m_nOwner) + ") " +
                             (strWhy.empty() ? "ended before answering" : "sent " + strWhy))));
}

Result<std::vector<StyleParam>> RemoteApi::list() { return call<std::vector<StyleParam>>("list"); }
Result<GetOutcome> RemoteApi::get(const std::vector<Given>& p_vecKeys) {
    return call<GetOutcome>("get", p_vecKeys);
}
Result<SetOutcome> RemoteApi::set(const std::vector<Pair>& p_vecPairs, bool p_bKeep) {
    return call<SetOutcome>("set", p_vecPairs, p_bKeep);
}
Result<SetOutcome> RemoteApi::apply(const std::vector<Pair>& p_vecPairs, bool p_bPersist) {
    return call<SetOutcome>("apply", p_vecPairs, p_bPersist);
}
Result<SetOutcome> RemoteApi::restore(const std::vector<Given>& p_vecKeys) {
    return call<SetOutcome>("restore", p_vecKeys);
}
Result<std::string> RemoteApi::all() { return call<std::string>("all"); }
Result<std::string> RemoteApi::style() { return call<std::string>("style"); }
Result<FlushOutcome> RemoteApi::flush() { return call<FlushOutcome>("flush"); }
Result<Done> RemoteApi::last() { return call<Done>("last"); }
Result<Done> RemoteApi::reset() { return call<Done>("reset"); }
Result<SchemeState> RemoteApi::mode() { return call<SchemeState>("mode"); }
Result<SchemeState> RemoteApi::setMode(const Given& p_stMode) {
    return call<SchemeState>("setMode", p_stMode);
}
Result<SchemeState> RemoteApi::scheme() { return call<SchemeState>("scheme"); }
Result<SchemeState> RemoteApi::selectScheme(const Given& p_stScheme) {
    return call<SchemeState>("selectScheme", p_stScheme);
}
Result<SchemeReport> RemoteApi::schemes() { return call<SchemeReport>("schemes"); }
Result<StatusReport> RemoteApi::status() { return call<StatusReport>("status"); }
Result<ClockState> RemoteApi::clock() { return call<ClockState>("clock"); }
Result<ClockState> RemoteApi::setClock(const std::optional<ClockTime>& p_optTime) {
    return call<ClockState>("setClock", p_optTime);
}
Result<Done> RemoteApi::wait(const Given& p_stSeconds, bool p_bFast) {
    return call<Done>("wait", p_stSeconds, p_bFast);
}
Result<LensState> RemoteApi::lens(const std::string& p_strAxis, const Given& p_stMove) {
    return call<LensState>("lens", p_strAxis, p_stMove);
}
Result<Done> RemoteApi::restoreAe() { return call<Done>("restoreAe"); }
Result<LogLines> RemoteApi::ispLog(uint64_t p_nAfter) { return call<LogLines>("ispLog", p_nAfter); }
Result<LogLines> RemoteApi::videoLog(uint64_t p_nAfter) {
    return call<LogLines>("videoLog", p_nAfter);
}
Result<DebugState> RemoteApi::debug(const Given& p_stLevel, bool p_bAbort) {
    return call<DebugState>("debug", p_stLevel, p_bAbort);
}
Result<std::vector<std::string>> RemoteApi::keyNames() {
    return call<std::vector<std::string>>("keyNames");
}
Result<std::vector<std::string>> RemoteApi::languageTags() {
    return call<std::vector<std::string>>("languageTags");
}
Result<std::vector<std::string>> RemoteApi::choiceNames(const Given& p_stKey) {
    return call<std::vector<std::string>>("choiceNames", p_stKey);
}
Result<std::string> RemoteApi::root() { return call<std::string>("root"); }
Result<Snapshot> RemoteApi::snapshot(const SnapshotAsk& p_stAsk) {
    return call<Snapshot>("snapshot", p_stAsk);
}
Result<PresetExport> RemoteApi::exportPreset(bool p_bSaved) {
    return call<PresetExport>("exportPreset", p_bSaved);
}
Result<PresetImport> RemoteApi::importPreset(const PresetImportRequest& p_stRequest) {
    return call<PresetImport>("importPreset", p_stRequest);
}
Result<std::vector<std::string>> RemoteApi::diffPreset(const PresetDiffRequest& p_stRequest) {
    return call<std::vector<std::string>>("diffPreset", p_stRequest);
}
Result<Done> RemoteApi::changeUser(const UserChange& p_stChange) {
    return call<Done>("changeUser", p_stChange);
}

}  // namespace sensorctl
