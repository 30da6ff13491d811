// The owner's side of attaching: a Unix socket in the root (0600, peers of
// other users refused) on which later sensorctl processes run the typed API
// as JSON lines, each client on a thread of its own. While a request runs,
// its client gets a sign of life each second, so a client can tell a long
// command from an owner that hangs.
#ifndef SENSORCTL_OWNERSERVER_H
#define SENSORCTL_OWNERSERVER_H

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Api.h"

namespace sensorctl {

class OwnerServer {
  public:
    // A request line is small but for a preset, which travels whole as hex
    // (2 MiB at most); larger ones end the client's connection.
    static constexpr size_t kMaxRequest = 4 * 1024 * 1024 + 64 * 1024;
    // An answer may hold the whole style.
    static constexpr size_t kMaxAnswer = 16 * 1024 * 1024;
    static constexpr size_t kMaxClients = 32;
    static constexpr std::chrono::milliseconds kBeat{1000};
    // A client that saw nothing for this long gives the owner up; a new
    // connection must send its first request within it too.
    static constexpr std::chrono::milliseconds kAlive{5000};
    // The line sent between a request and its answer, never an answer itself.
    static bool isSignOfLife(const nlohmann::json& p_json);

    explicit OwnerServer(Api& p_objApi) : m_objApi(p_objApi) {}
    ~OwnerServer() { stop(false); }
    OwnerServer(const OwnerServer&) = delete;
    OwnerServer& operator=(const OwnerServer&) = delete;

    // With the root's lock held: a socket of ours at the path was left by an
    // owner that died and is removed (p_bReplaced); anything else there is
    // refused with the reason.
    static bool clearPath(const std::string& p_strRoot, bool& p_bReplaced, std::string& p_strError);
    bool listen(const std::string& p_strRoot, std::string& p_strError);
    // Takes no more clients; p_bWait: lets the attached ones finish and leave,
    // else cuts them off at once.
    void stop(bool p_bWait);

  private:
    struct Client {
        int fd;
        std::mutex write;  // an answer and a sign of life never interleave
        bool busy = false;
    };
    void acceptLoop();
    void beatLoop();
    void serve(int p_nId, const std::shared_ptr<Client>& p_pClient);
    // Joins the threads of clients that left.
    void reap();

    Api& m_objApi;
    std::string m_strPath;
    int m_nListen = -1;
    int m_nWake[2] = {-1, -1};
    std::thread m_thrAccept;
    std::thread m_thrBeat;
    bool m_bStopping = false;
    std::condition_variable m_cvStop;
    std::mutex m_mtx;
    std::condition_variable m_cvIdle;
    std::map<int, std::shared_ptr<Client>> m_mapClients;  // while attached
    std::map<int, std::thread> m_mapThreads;
    std::vector<int> m_vecLeft;
    int m_nNextId = 0;
};

}  // namespace sensorctl

#endif
