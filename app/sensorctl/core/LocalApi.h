// The typed session API on this process's own Session: the owner of the device
// root runs every client's operations here, one at a time.
#ifndef SENSORCTL_LOCALAPI_H
#define SENSORCTL_LOCALAPI_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Api.h"
#include "ControlNeeds.h"
#include "KeyNames.h"
#include "NumberedLog.h"
#include "Session.h"

namespace sensorctl {

class LocalApi : public Api {
  public:
    // p_strRole: what this process is, for status ("serve", "shell", "commands").
    LocalApi(Session& p_objSession, std::string p_strRole);
    ~LocalApi() override;
    LocalApi(const LocalApi&) = delete;
    LocalApi& operator=(const LocalApi&) = delete;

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
    bool onSession(const SessionCall& p_fn) override;
    // For the host's layers that drive the module beside the API (language
    // texts, ONVIF): they hold session().mutex() as the API does.
    Session& session() { return m_objSession; }

    // Every change from any client, and the sensor thread's switches, goes to
    // each subscriber on the thread that made or noticed it, while the session
    // is held: a subscriber queues what it needs and never calls back in.
    using Subscriber = std::function<void(const Change&)>;
    int subscribe(Subscriber p_fnSubscriber);
    void unsubscribe(int p_nId);

    // Edits the users file of the root, or says why not; the users live beside
    // the core, so the process that owns the root gives the editor.
    using UserEditor = std::function<std::optional<std::string>(const UserChange&)>;
    void keepUsers(UserEditor p_fnEditor) { m_fnUsers = std::move(p_fnEditor); }

  private:
    struct Held;
    void refresh();
    void readNeeds();
    // Every parameter with its values now, its name and whether it applies.
    std::vector<StyleParam> currentParams();
    void publish(const Change& p_stChange);
    void publishValues(const std::vector<KeyValue>& p_vecValues, bool p_bKept);
    // Publishes a change of the scheme in force since the last look: the
    // scheme, and a reload of its whole set of values.
    void noteScheme(bool p_bAutomatic);
    void watchSwitches();
    std::optional<uint32_t> keyOf(const Given& p_stKey) const;
    // The key, or the refusal with the nearest names.
    std::optional<Error> findKey(const std::string& p_strOp, const Given& p_stKey,
                                 uint32_t& p_nKey);
    // Every pair's key and value, or the first refusal.
    std::optional<Error> checkPairs(const std::string& p_strOp, const std::vector<Pair>& p_vecPairs,
                                    std::vector<std::pair<uint32_t, uint32_t>>& p_vecOut);
    // Whether the scheme's cache holds that value for the key already.
    bool heldAlready(int p_nScheme, uint32_t p_nKey, uint32_t p_nValue);
    // Names the applied controls that do not apply now, with what they need.
    void noteInactive(SetOutcome& p_stOut);
    // The event of a flush of that scheme.
    static Change flushed(int p_nScheme);
    // Every key, or the first that names none.
    std::optional<Error> findKeys(const std::string& p_strOp, const std::vector<Given>& p_vecKeys,
                                  std::vector<uint32_t>& p_vecOut);
    KeyValue keyValue(uint32_t p_nKey, int32_t p_nValue);
    // Whether the session's style parsed; false with the reason.
    bool styleParsed(Reason& p_stWhy) const;
    SchemeState schemeState();
    void collectLogs();

    Session& m_objSession;
    std::string m_strRole;
    std::shared_ptr<const StyleModel> m_pStyle;
    KeyNames m_objNames;
    ControlNeeds m_mapNeeds;
    NumberedLog m_objIspLog, m_objVideoLog;
    int m_nScheme = -1;

    std::mutex m_mtxSubscribers;
    std::map<int, Subscriber> m_mapSubscribers;
    int m_nNextId = 0;

    // Two clients' edits of the users file must not lose one another.
    std::mutex m_mtxUsers;
    UserEditor m_fnUsers;

    std::mutex m_mtxStop;
    std::condition_variable m_cvStop;
    bool m_bStop = false;
    std::thread m_thrWatch;
};

}  // namespace sensorctl

#endif
