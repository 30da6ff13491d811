// FIFOs planted in a file's place, and a time limit of the test's own for a
// call that might block on one.
#ifndef FIFO_H
#define FIFO_H

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

// Runs p_fnCall on a thread of its own; true when it returns within p_tLimit.
// Otherwise every FIFO's other end is opened and closed until the call comes
// back, so that a failing test still ends instead of hanging the run.
inline bool returnsWithin(const std::function<void()>& p_fnCall,
                          const std::vector<std::string>& p_vecFifos,
                          std::chrono::milliseconds p_tLimit = std::chrono::seconds(5)) {
    // A writer released this way must not die of the closed reading end.
    signal(SIGPIPE, SIG_IGN);
    std::future<void> objDone = std::async(std::launch::async, p_fnCall);
    const bool bInTime = objDone.wait_for(p_tLimit) == std::future_status::ready;
    while (objDone.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        for (const std::string& strFifo : p_vecFifos) {
            const int nFd = open(strFifo.c_str(), O_RDWR | O_NONBLOCK);
            if (nFd >= 0) close(nFd);
        }
    }
    objDone.get();
    return bInTime;
}

#endif
