#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "HostWait.h"
#include "SimHooks.h"
#include "host_sim.h"

namespace {

struct SimState {
    double dTimeScale = 1.0;
    uint64_t nWaits = 0;
    uint64_t nOpens = 0;
    std::string strFailOpen;
    std::string strCutPath;
    // Bytes that writes to matching paths may still use together; -1 means no limit.
    int64_t nCutBudget = -1;
    std::string strFailRename;
    // The armed file fault.
    std::string strFaultPath;
    // Counted from 1; 0 means that no fault is armed.
    uint64_t nFaultNth = 0;
    host_sim::FileFault eFault = host_sim::FileFault::Once;
    int nFaultErrno = EIO;
    // Bit mask of call kinds; a call outside it is neither counted nor failed.
    unsigned nFaultCalls = 0;
    uint64_t nFileCalls = 0;
    bool bFaultHit = false;
    bool bFaultOnMissing = false;
    // While a power cut is armed: what each written file holds on the medium
    // (nothing for a file whose creation was never made durable).
    bool bPowerCut = false;
    std::map<std::string, std::optional<std::string>> mapDurable;
};

// The sensor thread and the host threads reach these at the same time.
std::mutex g_mtxSim;
SimState g_stSim;

// The fixed time of day in one word, 0 for the machine's clock: read each
// frame drawn and each turn of the sensor thread without a lock, and never
// one field of an old time with another of a new one. Each field keeps the
// 16 bits that TXDeviceTime hands on.
std::atomic<uint64_t> g_nFixedClock{0};
constexpr uint64_t kFixed = uint64_t(1) << 48;

// An empty part names no path.
// Plain strstr so that the hooks on a module's busy path never allocate.
bool matches(const char* p_szPath, const std::string& p_strPart) {
    return !p_strPart.empty() && strstr(p_szPath, p_strPart.c_str()) != nullptr;
}

// An empty file gives an empty string, while one that cannot be opened gives nullopt, which
// restorePower turns into a deletion.
std::optional<std::string> contentOf(const std::string& p_strPath) {
    std::ifstream in(p_strPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads the state without locking, so the caller must hold g_mtxSim.
bool tracks(const char* p_szPath) {
    return g_stSim.bPowerCut && matches(p_szPath, g_stSim.strFaultPath);
}

}  // namespace

namespace host_sim {

void reset() {
    {
        std::lock_guard<std::mutex> lock(g_mtxSim);
        g_stSim = SimState();
    }
    g_nFixedClock = 0;
    host_wait::wakeAll();
}

void setClock(int p_nHour, int p_nMinute, int p_nSecond) {
    g_nFixedClock = kFixed | uint64_t(uint16_t(p_nHour)) << 32 |
                    uint64_t(uint16_t(p_nMinute)) << 16 | uint16_t(p_nSecond);
}

void useRealClock() { g_nFixedClock = 0; }

bool fixedClock(int& p_nHour, int& p_nMinute, int& p_nSecond) {
    const uint64_t nClock = g_nFixedClock.load();
    if (!(nClock & kFixed)) return false;
    p_nHour = uint16_t(nClock >> 32);
    p_nMinute = uint16_t(nClock >> 16);
    p_nSecond = uint16_t(nClock);
    return true;
}

void setTimeScale(double p_dScale) {
    {
        std::lock_guard<std::mutex> lock(g_mtxSim);
        g_stSim.dTimeScale = p_dScale;
    }
    host_wait::wakeAll();
}

uint64_t waitCount() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return g_stSim.nWaits;
}

void failOpen(const std::string& p_strPathPart) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.strFailOpen = p_strPathPart;
}

void cutWritesAfter(const std::string& p_strPathPart, int64_t p_nBytes) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.strCutPath = p_strPathPart;
    // Any negative count lifts the limit; 0 lets no byte through.
    g_stSim.nCutBudget = p_nBytes < 0 ? -1 : p_nBytes;
}

void failRename(const std::string& p_strPathPart) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.strFailRename = p_strPathPart;
}

void injectFileFault(const std::string& p_strPathPart, uint64_t p_nNth, FileFault p_eFault,
                     int p_nErrno, unsigned p_nCalls) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.strFaultPath = p_strPathPart;
    g_stSim.nFaultNth = p_nNth;
    g_stSim.eFault = p_eFault;
    g_stSim.nFaultErrno = FileFault::PowerCut == p_eFault ? EIO : p_nErrno;
    g_stSim.nFaultCalls = p_nCalls;
    // Counting starts anew with each arming, so p_nNth is relative to this call.
    g_stSim.nFileCalls = 0;
    g_stSim.bFaultHit = false;
    g_stSim.bFaultOnMissing = false;
    g_stSim.bPowerCut = FileFault::PowerCut == p_eFault && 0 != p_nNth;
    g_stSim.mapDurable.clear();
}

uint64_t fileCallCount() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return g_stSim.nFileCalls;
}

bool fileFaultHit() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return g_stSim.bFaultHit;
}

bool fileFaultOnMissingFile() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return g_stSim.bFaultOnMissing;
}

// Rolls each recorded file back to its durable content, deleting those that have none, then
// disarms the fault. The hit flags and the call count stay readable afterwards.
void restorePower() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    for (const auto& stFile : g_stSim.mapDurable) {
        if (!stFile.second)
            unlink(stFile.first.c_str());
        else
            std::ofstream(stFile.first, std::ios::binary | std::ios::trunc) << *stFile.second;
    }
    g_stSim.mapDurable.clear();
    g_stSim.bPowerCut = false;
    g_stSim.nFaultNth = 0;
}

uint64_t openCount() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return g_stSim.nOpens;
}

namespace hooks {

bool openFails(const char* p_szPath) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    ++g_stSim.nOpens;
    return matches(p_szPath, g_stSim.strFailOpen);
}

void noteOpen() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    ++g_stSim.nOpens;
}

uint32_t writeAllowance(const char* p_szPath, uint32_t p_nLen) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    if (g_stSim.nCutBudget < 0 || !matches(p_szPath, g_stSim.strCutPath)) return p_nLen;
    // With a budget of 10, a 6-byte write gets 6 and leaves 4, the next gets 4, and later ones get
    // 0. The budget stops at 0 and cannot reach -1, which would lift the limit.
    const uint32_t nAllowed =
        g_stSim.nCutBudget < p_nLen ? static_cast<uint32_t>(g_stSim.nCutBudget) : p_nLen;
    g_stSim.nCutBudget -= nAllowed;
    return nAllowed;
}

bool renameFails(const char* p_szTarget) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return matches(p_szTarget, g_stSim.strFailRename);
}

// With nFaultNth 3, matching calls 1 and 2 pass and call 3 fails. From call 4 on, Once lets calls
// pass again, while a fault that persists, such as PowerCut, keeps failing them.
bool fileCallFails(unsigned p_nCall, const char* p_szPath) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    SimState& st = g_stSim;
    if (0 == st.nFaultNth || !(p_nCall & st.nFaultCalls) || !matches(p_szPath, st.strFaultPath))
        return false;
    ++st.nFileCalls;
    if (st.nFileCalls < st.nFaultNth) return false;
    if (st.nFileCalls == st.nFaultNth) {
        st.bFaultHit = true;
        st.bFaultOnMissing = callOpen == p_nCall && 0 != access(p_szPath, F_OK);
        if (FileFault::Kill == st.eFault) raise(SIGKILL);
    } else if (FileFault::Once == st.eFault) {
        return false;
    }
    // Set last, because the access call above may change errno itself.
    errno = st.nFaultErrno;
    return true;
}

void noteWriteOpen(const char* p_szPath) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    // Only the first open records the content: a later one could read bytes that were never
    // synced. The hook must run before the open truncates the file, or the old content is lost.
    if (tracks(p_szPath) && !g_stSim.mapDurable.count(p_szPath))
        g_stSim.mapDurable[p_szPath] = contentOf(p_szPath);
}

void noteSynced(const char* p_szPath) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    if (tracks(p_szPath)) g_stSim.mapDurable[p_szPath] = contentOf(p_szPath);
}

// Must run after the rename, since an unrecorded source is read through its new name. A recorded
// source passes on only its durable content: a new file renamed without a sync carries nullopt, so
// restorePower deletes the target.
void noteRenamed(const char* p_szFrom, const char* p_szTo) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    if (!tracks(p_szTo)) return;
    auto it = g_stSim.mapDurable.find(p_szFrom);
    g_stSim.mapDurable[p_szTo] = it != g_stSim.mapDurable.end() ? it->second : contentOf(p_szTo);
    g_stSim.mapDurable[p_szFrom] = std::nullopt;
}

// A removal counts as durable at once, so restorePower does not bring the file back.
void noteRemoved(const char* p_szPath) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    if (tracks(p_szPath)) g_stSim.mapDurable[p_szPath] = std::nullopt;
}

// Counts the wait and returns the scale under one lock, so both belong to the same state.
double noteWait() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    ++g_stSim.nWaits;
    return g_stSim.dTimeScale;
}

double timeScale() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return g_stSim.dTimeScale;
}

}  // namespace hooks
}  // namespace host_sim
