#include <string.h>

#include <mutex>

#include "SimHooks.h"
#include "host_sim.h"

namespace {

struct SimState {
    bool bFixedClock = false;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    double dTimeScale = 1.0;
    uint64_t nWaits = 0;
    uint64_t nOpens = 0;
    std::string strFailOpen;
    std::string strCutPath;
    int64_t nCutBudget = -1;
    std::string strFailRename;
};

// The sensor thread and the host threads reach these at the same time.
std::mutex g_mtxSim;
SimState g_stSim;

// An empty part names no path.
// Plain strstr so that the hooks on a module's busy path never allocate.
bool matches(const char* p_szPath, const std::string& p_strPart) {
    return !p_strPart.empty() && strstr(p_szPath, p_strPart.c_str()) != nullptr;
}

}  // namespace

namespace host_sim {

void reset() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim = SimState();
}

void setClock(int p_nHour, int p_nMinute, int p_nSecond) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.bFixedClock = true;
    g_stSim.nHour = p_nHour;
    g_stSim.nMinute = p_nMinute;
    g_stSim.nSecond = p_nSecond;
}

void useRealClock() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.bFixedClock = false;
}

void setTimeScale(double p_dScale) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.dTimeScale = p_dScale;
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
    g_stSim.nCutBudget = p_nBytes < 0 ? -1 : p_nBytes;
}

void failRename(const std::string& p_strPathPart) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    g_stSim.strFailRename = p_strPathPart;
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
    const uint32_t nAllowed =
        g_stSim.nCutBudget < p_nLen ? static_cast<uint32_t>(g_stSim.nCutBudget) : p_nLen;
    g_stSim.nCutBudget -= nAllowed;
    return nAllowed;
}

bool renameFails(const char* p_szTarget) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    return matches(p_szTarget, g_stSim.strFailRename);
}

double noteWait() {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    ++g_stSim.nWaits;
    return g_stSim.dTimeScale;
}

bool fixedClock(int& p_nHour, int& p_nMinute, int& p_nSecond) {
    std::lock_guard<std::mutex> lock(g_mtxSim);
    if (!g_stSim.bFixedClock) return false;
    p_nHour = g_stSim.nHour;
    p_nMinute = g_stSim.nMinute;
    p_nSecond = g_stSim.nSecond;
    return true;
}

}  // namespace hooks
}  // namespace host_sim
