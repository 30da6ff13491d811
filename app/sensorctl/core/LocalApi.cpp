// The owner's API: the session held around each operation, the style read
// again after a reset, and the changes pushed to subscribers.
#include "LocalApi.h"

#include <chrono>
#include <fstream>
#include <iostream>

#include "LocalApiHeld.h"

namespace sensorctl {

namespace {

// How often the scheme in force is looked at for the sensor thread's switches.
constexpr auto kSwitchLook = std::chrono::milliseconds(50);

}  // namespace

LocalApi::LocalApi(Session& p_objSession, std::string p_strRole)
    : m_objSession(p_objSession), m_strRole(std::move(p_strRole)) {
    Held held(*this);  // reads the style
    m_objSession.controller().getParamScheme(m_nScheme);
    m_thrWatch = std::thread([this] { watchSwitches(); });
}

LocalApi::~LocalApi() {
    {
        std::lock_guard<std::mutex> guard(m_mtxStop);
        m_bStop = true;
    }
    m_cvStop.notify_all();
    m_thrWatch.join();
}

// The style is read at once, so that its ISP queries come before anything a person asks for.
void LocalApi::refresh() {
    std::shared_ptr<const StyleModel> pStyle = m_objSession.style();
    if (pStyle == m_pStyle) return;
    m_pStyle = std::move(pStyle);
    m_objNames.build(*m_pStyle);
    readNeeds();
}

// A root without the table marks nothing inactive; a table at fault is said once, on the
// owner's standard error, and marks nothing either.
void LocalApi::readNeeds() {
    m_mapNeeds.clear();
    const std::string strPath = m_objSession.root() + "/" + kControlNeedsFile;
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return;
    const std::string strText((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    std::vector<std::string> vecNarrowed;
    std::string strWhy;
    if (!readControlNeeds(strText, deviceName(m_objSession.device()), *m_pStyle, m_mapNeeds,
                          vecNarrowed, strWhy))
        std::cerr << "sensorctl: " << strPath << ": " << strWhy
                  << "; no control is marked inactive\n";
}

int LocalApi::subscribe(Subscriber p_fnSubscriber) {
    std::lock_guard<std::mutex> guard(m_mtxSubscribers);
    m_mapSubscribers.emplace(++m_nNextId, std::move(p_fnSubscriber));
    return m_nNextId;
}

void LocalApi::unsubscribe(int p_nId) {
    std::lock_guard<std::mutex> guard(m_mtxSubscribers);
    m_mapSubscribers.erase(p_nId);
}

void LocalApi::publish(const Change& p_stChange) {
    std::lock_guard<std::mutex> guard(m_mtxSubscribers);
    for (const auto& entry : m_mapSubscribers) entry.second(p_stChange);
}

void LocalApi::noteScheme(bool p_bAutomatic) {
    int nScheme = -1;
    m_objSession.controller().getParamScheme(nScheme);
    if (nScheme == m_nScheme) return;
    Change stChange;
    stChange.kind = "scheme";
    stChange.scheme = nScheme;
    stChange.previous = m_nScheme;
    stChange.automatic = p_bAutomatic;
    m_nScheme = nScheme;
    publish(stChange);
    publish(reloadChange("switch"));
}

// The module has no notice of its own switches: a host operation in progress
// is waited for rather than mistaken for one, so a look never blocks a client.
void LocalApi::watchSwitches() {
    std::unique_lock<std::mutex> stop(m_mtxStop);
    while (!m_cvStop.wait_for(stop, kSwitchLook, [this] { return m_bStop; })) {
        std::unique_lock<std::mutex> held(m_objSession.mutex(), std::try_to_lock);
        if (held.owns_lock()) noteScheme(true);
    }
}

std::optional<uint32_t> LocalApi::keyOf(const Given& p_stKey) const {
    return p_stKey.number ? m_objNames.find(*p_stKey.number) : m_objNames.find(p_stKey.text);
}

std::optional<Error> LocalApi::findKey(const std::string& p_strOp, const Given& p_stKey,
                                       uint32_t& p_nKey) {
    if (std::optional<uint32_t> optKey = keyOf(p_stKey)) {
        p_nKey = *optKey;
        return std::nullopt;
    }
    const std::string strShown = shownText(p_stKey);
    std::string strNear;
    for (const std::string& strName : m_objNames.nearest(strShown))
        strNear += (strNear.empty() ? "" : ", ") + strName;
    Error stError = failure(
        p_strOp, strNear.empty()
                     ? because(Why::UnknownKey, {{"key", strShown}})
                     : because(Why::UnknownKeyNear, {{"key", strShown}, {"nearest", strNear}}));
    stError.key = strShown;
    return stError;
}

std::optional<Error> LocalApi::findKeys(const std::string& p_strOp,
                                        const std::vector<Given>& p_vecKeys,
                                        std::vector<uint32_t>& p_vecOut) {
    for (const Given& stKey : p_vecKeys) {
        uint32_t nKey = 0;
        if (std::optional<Error> optError = findKey(p_strOp, stKey, nKey)) return optError;
        p_vecOut.push_back(nKey);
    }
    return std::nullopt;
}

bool LocalApi::styleParsed(Reason& p_stWhy) const {
    p_stWhy = said(m_objSession.styleWhy());
    return p_stWhy.text.empty();
}

KeyValue LocalApi::keyValue(uint32_t p_nKey, int32_t p_nValue) {
    return KeyValue{p_nKey, m_objNames.nameOf(p_nKey), p_nValue,
                    describeValue(m_pStyle->find(p_nKey), p_nValue)};
}

Result<std::vector<std::string>> LocalApi::keyNames() {
    Held held(*this);
    return success(m_objNames.names());
}

Result<std::vector<std::string>> LocalApi::languageTags() {
    Held held(*this);
    std::vector<std::string> vecTags;
    for (const LanguageEntry& stEntry : m_objSession.languages().languages())
        vecTags.push_back(stEntry.tag);
    return success(vecTags);
}

Result<std::vector<std::string>> LocalApi::choiceNames(const Given& p_stKey) {
    Held held(*this);
    std::vector<std::string> vecOut;
    const std::optional<uint32_t> optKey = keyOf(p_stKey);
    // Asked at each Tab: a key not known (yet) is not worth a look for the nearest names.
    const StyleParam* pParam = optKey ? m_pStyle->find(*optKey) : nullptr;
    if (pParam)
        for (const Choice& stChoice : pParam->choices)
            if (!stChoice.name.empty()) vecOut.push_back(stChoice.name);
    return success(vecOut);
}

Result<std::string> LocalApi::root() { return success(m_objSession.root()); }

}  // namespace sensorctl
