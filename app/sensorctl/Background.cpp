#include "Background.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "RemoteApi.h"
#include "RootLayout.h"
#include "RootOwner.h"

namespace sensorctl {

namespace {

// The owner brings its camera up before it answers; the lock frees once its
// clients are done.
constexpr auto kWaitLimit = std::chrono::seconds(30);

volatile sig_atomic_t g_bHeldStop = 0;

void onHeldStop(int) { g_bHeldStop = 1; }

std::string logPath(const std::string& p_strRoot) { return p_strRoot + "/" + kOwnerLogFile; }

std::uintmax_t logSize(const std::string& p_strRoot) {
    std::error_code ec;
    const std::uintmax_t nSize = std::filesystem::file_size(logPath(p_strRoot), ec);
    return ec ? 0 : nSize;
}

// What the owner wrote to its log from p_nFrom on.
std::string logSince(const std::string& p_strRoot, std::uintmax_t p_nFrom) {
    std::ifstream in(logPath(p_strRoot), std::ios::binary);
    in.seekg((std::streamoff)p_nFrom);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pid of the owner that holds the root now; 0 when none does.
int liveOwner(const std::string& p_strRoot, std::string& p_strError) {
    RootLock objLock;
    switch (objLock.take(p_strRoot, p_strError)) {
        case RootLock::Take::Owned:
            return 0;
        case RootLock::Take::Held:
            return RootLock::holder(p_strRoot);
        case RootLock::Take::Failed:
            break;
    }
    return -1;
}

// No such process, or only its exit status is left for its parent to take.
bool processGone(int p_nPid) {
    std::error_code ec;
    return !std::filesystem::exists("/proc/" + std::to_string(p_nPid) + "/exe", ec);
}

// The child's output goes to the log; it keeps no terminal.
bool toLog(const std::string& p_strRoot) {
    const int nLog = open(logPath(p_strRoot).c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int nNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool bOk = nLog >= 0 && nNull >= 0 && dup2(nNull, STDIN_FILENO) >= 0 &&
                     dup2(nLog, STDOUT_FILENO) >= 0 && dup2(nLog, STDERR_FILENO) >= 0;
    if (nLog >= 0) close(nLog);
    if (nNull >= 0) close(nNull);
    return bOk;
}

// The parent's side: waits until the child owns the root and answers on its
// socket (and, serving, has named the page's address), or has ended.
int awaitOwner(pid_t p_nChild, const std::string& p_strRoot, std::uintmax_t p_nFrom,
               bool p_bServe) {
    const auto tLimit = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        int nStatus = 0;
        if (waitpid(p_nChild, &nStatus, WNOHANG) == p_nChild) {
            std::cerr << logSince(p_strRoot, p_nFrom)
                      << "sensorctl start: the owner ended at once (log: " << logPath(p_strRoot)
                      << ")\n";
            return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 2 ? 2 : 1;
        }
        std::string strWhy;
        RemoteApi objRemote;
        const bool bAnswers =
            RootLock::holder(p_strRoot) == p_nChild &&
            objRemote.attach(p_strRoot, p_nChild, strWhy) == RemoteApi::Attach::Attached;
        const std::string strLog = logSince(p_strRoot, p_nFrom);
        const size_t nUrl = strLog.find("http");
        if (bAnswers && (!p_bServe || (nUrl != std::string::npos &&
                                       strLog.find('\n', nUrl) != std::string::npos))) {
            if (p_bServe) std::cout << strLog.substr(nUrl, strLog.find('\n', nUrl) - nUrl) << "\n";
            std::cerr << "sensorctl start: the camera runs in process " << p_nChild
                      << " (log: " << logPath(p_strRoot) << "; sensorctl stop ends it)\n";
            return 0;
        }
        if (std::chrono::steady_clock::now() > tLimit) {
            std::cerr << "sensorctl start: process " << p_nChild
                      << " does not answer yet (log: " << logPath(p_strRoot) << ")\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

bool detachOwner(Options& p_stOptions, int& p_nStatus) {
    std::vector<std::string> vecArgs(p_stOptions.subcommand.begin() + 1,
                                     p_stOptions.subcommand.end());
    const bool bServe = !vecArgs.empty() && vecArgs[0] == "--serve";
    if (!vecArgs.empty() && !bServe) {
        std::cerr << "sensorctl start: unexpected \"" << vecArgs[0]
                  << "\" (usage: start [--serve [SERVE OPTIONS]])\n";
        p_nStatus = 2;
        return false;
    }
    const std::string strRoot = Session::rootPath(p_stOptions.session);
    std::string strError;
    if (!usableRoot(strRoot, strError)) {
        std::cerr << "sensorctl: " << strError << "\n";
        p_nStatus = 1;
        return false;
    }
    const int nOwner = liveOwner(strRoot, strError);
    if (nOwner != 0) {
        if (nOwner < 0)
            std::cerr << "sensorctl: " << strError << "\n";
        else
            std::cerr << "sensorctl start: process " << nOwner << " owns " << strRoot
                      << " already (sensorctl stop ends it)\n";
        p_nStatus = 1;
        return false;
    }
    const std::uintmax_t nFrom = logSize(strRoot);
    fflush(nullptr);
    const pid_t nChild = fork();
    if (nChild < 0) {
        std::cerr << "sensorctl start: cannot start the owner: " << strerror(errno) << "\n";
        p_nStatus = 1;
        return false;
    }
    if (nChild > 0) {
        p_nStatus = awaitOwner(nChild, strRoot, nFrom, bServe);
        return false;
    }
    // A session of its own: the terminal's Ctrl-C and hang-up no longer reach it,
    // and a caller's pipe is not held open for as long as the camera runs.
    setsid();
    if (!toLog(strRoot)) _exit(1);
    close_range(3, ~0U, 0);
    p_stOptions.subcommand = bServe ? std::vector<std::string>{"serve"}
                                    : std::vector<std::string>{p_stOptions.subcommand[0]};
    if (bServe)
        p_stOptions.subcommand.insert(p_stOptions.subcommand.end(), vecArgs.begin() + 1,
                                      vecArgs.end());
    return true;
}

int stopOwner(const Options& p_stOptions) {
    if (p_stOptions.subcommand.size() > 1) {
        std::cerr << "sensorctl stop: takes no arguments\n";
        return 2;
    }
    const std::string strRoot = Session::rootPath(p_stOptions.session);
    std::string strError;
    if (!usableRoot(strRoot, strError) || !std::filesystem::is_directory(strRoot)) {
        std::cerr << "sensorctl stop: no camera runs on " << strRoot << "\n";
        return 1;
    }
    const int nOwner = liveOwner(strRoot, strError);
    if (nOwner <= 0) {
        std::cerr << "sensorctl stop: " << (nOwner < 0 ? strError : "no camera runs on " + strRoot)
                  << "\n";
        return 1;
    }
    {
        // Only an owner that ends cleanly on SIGTERM is asked to; a shell
        // holds a person's unsaved work and is left to its quit.
        RemoteApi objRemote;
        const bool bAttached =
            objRemote.attach(strRoot, nOwner, strError) == RemoteApi::Attach::Attached;
        const Result<StatusReport> res = bAttached ? objRemote.status() : Result<StatusReport>{};
        if (!res.ok()) {
            std::cerr << "sensorctl stop: process " << nOwner << " owns " << strRoot
                      << " but does not answer\n";
            return 1;
        }
        const std::string& strRole = res.value.ownerRole;
        if (strRole != "start" && strRole != "serve") {
            std::cerr << "sensorctl stop: process " << nOwner << " runs sensorctl " << strRole
                      << " on " << strRoot << "; stop ends only start or serve (quit that one)\n";
            return 1;
        }
    }
    const std::uintmax_t nFrom = logSize(strRoot);
    if (kill(nOwner, SIGTERM) != 0) {
        std::cerr << "sensorctl stop: cannot signal process " << nOwner << ": " << strerror(errno)
                  << "\n";
        return 1;
    }
    const auto tLimit = std::chrono::steady_clock::now() + kWaitLimit;
    // The lock frees as the owner's run ends; the process ends just after.
    while (liveOwner(strRoot, strError) == nOwner || !processGone(nOwner)) {
        if (std::chrono::steady_clock::now() > tLimit) {
            std::cerr << "sensorctl stop: process " << nOwner << " has not ended yet\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Its last words: what it lost, what failed.
    std::cerr << logSince(strRoot, nFrom) << "sensorctl stop: process " << nOwner << " ended\n";
    return 0;
}

int runHeld(LocalApi&, const std::vector<std::string>& p_vecArgs, std::ostream&) {
    if (!p_vecArgs.empty()) {
        std::cerr << "sensorctl start: unexpected \"" << p_vecArgs[0] << "\"\n";
        return 2;
    }
    // The sensor thread may be the one a signal lands on: the handler only raises a flag.
    struct sigaction stAction = {};
    stAction.sa_handler = onHeldStop;
    sigemptyset(&stAction.sa_mask);
    sigaction(SIGINT, &stAction, nullptr);
    sigaction(SIGTERM, &stAction, nullptr);
    signal(SIGPIPE, SIG_IGN);
    std::cerr << "sensorctl start: the camera runs (SIGTERM or sensorctl stop ends it)"
              << std::endl;
    while (!g_bHeldStop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}

}  // namespace sensorctl
