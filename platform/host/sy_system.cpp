#include "sy_system.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// The command gets a process group of its own, so that the time limit ends
// whatever the shell has started, and no signal blocked by the host.
bool spawnShell(const char* p_szCmd, pid_t& p_nPid) {
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return false;
    sigset_t setEmpty;
    sigemptyset(&setEmpty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &setEmpty);
    char szSh[] = "sh";
    char szDashC[] = "-c";
    char* argv[] = {szSh, szDashC, const_cast<char*>(p_szCmd), nullptr};
    const int nErr = posix_spawn(&p_nPid, "/bin/sh", nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return nErr == 0;
}

int statusOf(int p_nStatus) { return WIFEXITED(p_nStatus) ? WEXITSTATUS(p_nStatus) : -1; }

int waitBlocking(pid_t p_nPid) {
    int nStatus = 0;
    while (waitpid(p_nPid, &nStatus, 0) < 0)
        if (errno != EINTR) return -1;
    return statusOf(nStatus);
}

}  // namespace

int sy_system(const char* p_szCmd, int p_nTimeout) {
    pid_t nPid = 0;
    if (!p_szCmd || !spawnShell(p_szCmd, nPid)) return -1;
    if (p_nTimeout <= 0) return waitBlocking(nPid);
    const auto tDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(p_nTimeout);
    // Short commands are seen at once; long ones are looked at every 50 ms.
    auto tPause = std::chrono::milliseconds(1);
    for (;;) {
        int nStatus = 0;
        const pid_t nDone = waitpid(nPid, &nStatus, WNOHANG);
        if (nDone == nPid) return statusOf(nStatus);
        if (nDone < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= tDeadline) break;
        std::this_thread::sleep_for(tPause);
        tPause = std::min(tPause * 2, std::chrono::milliseconds(50));
    }
    kill(-nPid, SIGKILL);
    waitBlocking(nPid);
    return -1;
}
