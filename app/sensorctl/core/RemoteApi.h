// The client's side of attaching: the typed API of the process that owns the
// root, reached over the root's socket, so that a later sensorctl's commands
// run on the owner's controller.
#ifndef SENSORCTL_REMOTEAPI_H
#define SENSORCTL_REMOTEAPI_H

#include <memory>

#include "Api.h"
#include "LineIo.h"

namespace sensorctl {

class RemoteApi : public Api {
  public:
    enum class Attach { Attached, NotYet, Refused };

    RemoteApi() = default;
    ~RemoteApi() override;
    RemoteApi(const RemoteApi&) = delete;
    RemoteApi& operator=(const RemoteApi&) = delete;

    // Connects to the owner that holds the root's lock and asks it for its
    // root. NotYet: no socket answers (the owner is starting, ending or full;
    // take the lock again).
    // Refused with the reason: what stands at the socket's path may not be
    // used (not a socket, another user's), the owner refused the client (its
    // own reason), or it showed no sign of life in time.
    Attach attach(const std::string& p_strRoot, int p_nOwner, std::string& p_strWhy);
    int owner() const { return m_nOwner; }

    Result<std::vector<StyleParam>> list() override;
    Result<GetOutcome> get(const std::vector<Given>& p_vecKeys) override;
    Result<SetOutcome> set(const std::vector<Pair>& p_vecPairs, bool p_bKeep) override;
    Result<SetOutcome> apply(const std::vector<Pair>& p_vecPairs, bool p_bPersist) override;
    Result<SetOutcome> restore(const std::vector<Given>& p_vecKeys) override;
    Result<std::string> all() override;
    Result<std::string> style() override;
    Result<FlushOutcome> flush() override;
    Result<Done> last() override;
    Result<Done> reset() override;
    Result<SchemeState> mode() override;
    Result<SchemeState> setMode(const Given& p_stMode) override;
    Result<SchemeState> scheme() override;
    Result<SchemeState> selectScheme(const Given& p_stScheme) override;
    Result<SchemeReport> schemes() override;
    Result<StatusReport> status() override;
    Result<ClockState> clock() override;
    Result<ClockState> setClock(const std::optional<ClockTime>& p_optTime) override;
    Result<Done> wait(const Given& p_stSeconds, bool p_bFast) override;
    Result<LensState> lens(const std::string& p_strAxis, const Given& p_stMove) override;
    Result<Done> restoreAe() override;
    Result<LogLines> ispLog(uint64_t p_nAfter) override;
    Result<LogLines> videoLog(uint64_t p_nAfter) override;
    Result<DebugState> debug(const Given& p_stLevel, bool p_bAbort) override;
    Result<std::vector<std::string>> keyNames() override;
    Result<std::vector<std::string>> choiceNames(const Given& p_stKey) override;
    Result<std::vector<std::string>> languageTags() override;
    Result<std::string> root() override;
    Result<Snapshot> snapshot(const SnapshotAsk& p_stAsk) override;
    Result<PresetExport> exportPreset(bool p_bSaved) override;
    Result<PresetImport> importPreset(const PresetImportRequest& p_stRequest) override;
    Result<std::vector<std::string>> diffPreset(const PresetDiffRequest& p_stRequest) override;
    Result<Done> changeUser(const UserChange& p_stChange) override;

  private:
    template <class T, class... A>
    Result<T> call(const char* p_szOp, const A&... p_args);

    int m_nFd = -1;
    int m_nOwner = 0;
    std::unique_ptr<LineIo> m_pIo;
    bool m_bAnswered = false;  // the last call got an answer, not an end or a silence
    bool m_bSilent = false;    // the last call found the owner silent past the deadline
};

}  // namespace sensorctl

#endif
