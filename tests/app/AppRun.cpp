/*
 * Runs the sensorctl binary as a child process with pipes on its three standard streams, and turns
 * what it does into text and an exit status. startApp() forks, hands over the whole input and
 * closes it; firstLine() can then read from the running child; finishApp() drains both outputs,
 * reaps the child and closes the pipes. A started process needs exactly one finishApp(), because
 * that call leaves the pid and descriptors in the caller's AppProcess unchanged.
 */
#include "AppRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

std::ostream& operator<<(std::ostream& p_os, const AppResult& p_stResult) {
    return p_os << "status " << p_stResult.status << "\n--- stdout\n"
                << p_stResult.out << "--- stderr\n"
                << p_stResult.err;
}

AppResult runApp(const std::vector<std::string>& p_vecArgs, const std::string& p_strInput,
                 const std::string& p_strEnvRoot) {
    AppProcess stProcess = startApp(p_vecArgs, p_strInput, p_strEnvRoot);
    return finishApp(stProcess);
}

AppProcess startApp(const std::vector<std::string>& p_vecArgs, const std::string& p_strInput,
                    const std::string& p_strEnvRoot) {
    int nIn[2], nOut[2], nErr[2];
    if (pipe(nIn) || pipe(nOut) || pipe(nErr)) return {};
    std::vector<std::string> vecEnv;
    for (char** pp = environ; *pp; ++pp)
        if (strncmp(*pp, "SENSOR_ROOT=", 12) != 0) vecEnv.push_back(*pp);
    if (!p_strEnvRoot.empty()) vecEnv.push_back("SENSOR_ROOT=" + p_strEnvRoot);
    std::vector<char*> vecArgv{const_cast<char*>(SENSORCTL_BIN)}, vecEnvp;
    for (const std::string& strArg : p_vecArgs)
        vecArgv.push_back(const_cast<char*>(strArg.c_str()));
    vecArgv.push_back(nullptr);
    // Pointers are taken only once vecEnv is complete, as a growing vector could move its strings.
    for (std::string& strVar : vecEnv) vecEnvp.push_back(&strVar[0]);
    vecEnvp.push_back(nullptr);
    const pid_t nPid = fork();
    if (nPid == 0) {
        dup2(nIn[0], 0);
        dup2(nOut[1], 1);
        dup2(nErr[1], 2);
        // If the child kept the write end of its own input, it would never see the end of that
        // input.
        for (int fd : {nIn[0], nIn[1], nOut[0], nOut[1], nErr[0], nErr[1]}) close(fd);
        execve(SENSORCTL_BIN, vecArgv.data(), vecEnvp.data());
        // Reached only when execve() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the test process.
        _exit(127);
    }
    close(nIn[0]);
    close(nOut[1]);
    // With its own copies of the write ends closed, the parent sees end of file once the child's
    // side closes.
    close(nErr[1]);
    // Writing to a child that has already ended then fails with an error instead of killing the
    // test process.
    signal(SIGPIPE, SIG_IGN);
    if (!p_strInput.empty() && write(nIn[1], p_strInput.data(), p_strInput.size()) < 0) {
    }
    close(nIn[1]);
    return AppProcess{nPid, nOut[0], nErr[0]};
}

std::string firstLine(AppProcess& p_stProcess, std::string& p_strRest) {
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p_strRest.find('\n') == std::string::npos && std::chrono::steady_clock::now() < tLimit) {
        struct pollfd stFd = {p_stProcess.out, POLLIN, 0};
        if (poll(&stFd, 1, 100) <= 0) continue;
        char szBuf[256];
        const ssize_t nRead = read(p_stProcess.out, szBuf, sizeof szBuf);
        if (nRead <= 0) break;
        // Bytes read beyond the first line stay in p_strRest. They have left the pipe, so
        // finishApp() will not return them.
        p_strRest.append(szBuf, (size_t)nRead);
    }
    const size_t nEnd = p_strRest.find('\n');
    if (nEnd == std::string::npos) return "";
    const std::string strLine = p_strRest.substr(0, nEnd);
    p_strRest.erase(0, nEnd + 1);
    return strLine;
}

AppResult finishApp(AppProcess& p_stProcess) {
    const pid_t nPid = p_stProcess.pid;
    AppResult stResult;
    // Both pipes are watched together, because a child blocked on a full error pipe would never
    // finish its output.
    struct pollfd stFds[2] = {{p_stProcess.out, POLLIN, 0}, {p_stProcess.err, POLLIN, 0}};
    std::string* pTexts[2] = {&stResult.out, &stResult.err};
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int nOpen = 2;
    while (nOpen > 0 && std::chrono::steady_clock::now() < tLimit) {
        if (poll(stFds, 2, 1000) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (stFds[i].fd < 0 || !(stFds[i].revents & (POLLIN | POLLHUP))) continue;
            char szBuf[4096];
            const ssize_t nRead = read(stFds[i].fd, szBuf, sizeof szBuf);
            if (nRead > 0) {
                pTexts[i]->append(szBuf, (size_t)nRead);
            } else {
                close(stFds[i].fd);
                // poll() ignores negative descriptors, so the closed pipe drops out while the
                // other is still read.
                stFds[i].fd = -1;
                --nOpen;
            }
        }
    }
    // Pipes still open here mean the time ran out. Without the kill, waitpid() could wait forever.
    if (nOpen > 0) kill(nPid, SIGKILL);
    int nStatus = 0;
    waitpid(nPid, &nStatus, 0);
    for (const struct pollfd& stFd : stFds)
        if (stFd.fd >= 0) close(stFd.fd);
    stResult.status = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return stResult;
}
