#include "HttpDaemon.h"

#include "WorkerPool.h"

#include <arpa/inet.h>
#include <errno.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often the deadlines of connections and the beats of streams are looked at.
constexpr std::chrono::milliseconds kTick{200};
// What an event stream's response holds; the loop hands its body on in chunks
// no larger than the connection's own buffer.
constexpr size_t kStreamBlock = 16 * 1024;
// A crowd of at least this many connections is worth giving memory back after.
constexpr size_t kTrimAfter = 64;
// A client that sends a body too large without asking first (no "Expect:
// 100-continue") is read to the end, up to this, so that it gets its 413
// instead of a reset in the middle of sending.
constexpr uint64_t kDrainBytes = 16 * 1024 * 1024;

// One TCP connection, from accept to close.
struct Connection {
    int fd;
    Clock::time_point since;  // accepted, or its last request answered
    bool busy = false;        // a request is in, or a stream open
    bool served = false;      // kept alive after a request
    bool closing = false;
    std::list<Connection*>::iterator at;
};

// One request while its body comes in.
struct Request {
    RawRequest raw;
    Connection* connection = nullptr;
    uint64_t drained = 0;
    bool tooLarge = false;
    bool posted = false;   // to a worker, the connection suspended meanwhile
    RawResponse response;  // the worker's, once it resumed the connection
};

struct Stream {
    HttpDaemon::State* state;
    MHD_Connection* connection = nullptr;
    std::shared_ptr<StreamBody> body;
    std::string text = "";
    size_t sent = 0;
    Clock::time_point written{};
    bool parked = false;
    std::list<Stream*>::iterator at = {};
};

std::string tlsError(const std::string& p_strWhat) {
    char achText[256] = "";
    ERR_error_string_n(ERR_get_error(), achText, sizeof achText);
    ERR_clear_error();
    return p_strWhat + ": " + achText;
}

// OpenSSL reads the files first: its reasons are the ones the rest of the
// program gives for certificates, and a pair that does not match is found here.
bool checkTlsPair(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                  std::string& p_strError) {
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> pContext(SSL_CTX_new(TLS_server_method()),
                                                               SSL_CTX_free);
    if (!pContext) {
        p_strError = tlsError("cannot set up TLS");
        return false;
    }
    if (SSL_CTX_use_certificate_chain_file(pContext.get(), p_strCertFile.c_str()) != 1) {
        p_strError = tlsError("cannot read the certificate " + p_strCertFile);
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(pContext.get(), p_strKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        p_strError = tlsError("cannot read the key " + p_strKeyFile);
        return false;
    }
    if (SSL_CTX_check_private_key(pContext.get()) != 1) {
        p_strError = tlsError("the key " + p_strKeyFile + " does not belong to the certificate");
        return false;
    }
    return true;
}

bool readText(const std::string& p_strPath, std::string& p_strText) {
    std::ifstream objIn(p_strPath, std::ios::binary);
    std::ostringstream objText;
    objText << objIn.rdbuf();
    p_strText = objText.str();
    return (bool)objIn;
}

std::string addressText(const sockaddr* p_pAddr) {
    char achText[INET6_ADDRSTRLEN] = "";
    if (p_pAddr && p_pAddr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(p_pAddr)->sin_addr, achText,
                  sizeof achText);
    else if (p_pAddr && p_pAddr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(p_pAddr)->sin6_addr, achText,
                  sizeof achText);
    return achText;
}

MHD_Result addValue(void* p_pMap, MHD_ValueKind, const char* p_szKey, const char* p_szValue) {
    auto& mapValues = *static_cast<std::map<std::string, std::string>*>(p_pMap);
    mapValues.emplace(p_szKey, p_szValue ? p_szValue : "");
    return MHD_YES;
}

MHD_Result addHeader(void* p_pMap, MHD_ValueKind p_eKind, const char* p_szKey,
                     const char* p_szValue) {
    std::string strName = p_szKey;
    for (char& c : strName) c = (char)tolower((unsigned char)c);
    return addValue(p_pMap, p_eKind, strName.c_str(), p_szValue);
}

Connection* connectionOf(MHD_Connection* p_pConn) {
    const MHD_ConnectionInfo* pInfo =
        MHD_get_connection_info(p_pConn, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return pInfo ? static_cast<Connection*>(pInfo->socket_context) : nullptr;
}

}  // namespace

struct HttpDaemon::State {
    explicit State(const ServerLimits& p_stLimits)
        : limits(p_stLimits),
          workers(p_stLimits.workers, p_stLimits.threadStack, p_stLimits.workerIdle) {}

    ServerLimits limits;
    WorkerPool workers;
    Handler handler;
    size_t maxBody;
    HttpDaemon::TooLarge tooLarge;
    std::string cert, key;
    int listenFd = -1;
    int family = AF_INET;
    int port = -1;

    std::mutex mutex;  // everything below
    std::condition_variable cond;
    MHD_Daemon* daemon = nullptr;
    bool stop = false;
    uint64_t wakes = 0;
    uint64_t wakesSeen = 0;
    std::list<Connection*> connections;  // oldest first
    size_t closing = 0;
    std::list<Stream*> streams;

    void closeLocked(Connection& p_conn) {
        // The loop sees the end of the socket and closes the connection itself.
        shutdown(p_conn.fd, SHUT_RDWR);
        p_conn.closing = true;
        ++closing;
    }

    // Before the limit is reached, kept-alive connections idle longest make
    // room, so a new client never waits behind them.
    void makeRoomLocked() {
        const size_t nSpare = std::max<size_t>(1, limits.connections / 16);
        for (Connection* pConn : connections) {
            if (connections.size() - closing + nSpare <= limits.connections) break;
            if (pConn->served && !pConn->busy && !pConn->closing) closeLocked(*pConn);
        }
    }

    // A connection that has not sent a whole head within its time goes, even if
    // it trickles bytes often enough for the loop's idle timeout.
    void enforceDeadlinesLocked(Clock::time_point p_tNow) {
        for (Connection* pConn : connections) {
            if (pConn->busy || pConn->closing) continue;
            const auto tLimit = pConn->served
                                    ? std::chrono::duration_cast<Clock::duration>(limits.keepAlive)
                                    : std::chrono::duration_cast<Clock::duration>(limits.head);
            if (p_tNow - pConn->since >= tLimit) closeLocked(*pConn);
        }
    }

    void resumeLocked(Clock::time_point p_tNow, bool p_bAll) {
        const bool bWoken = wakes != wakesSeen;
        wakesSeen = wakes;
        for (Stream* pStream : streams) {
            if (!pStream->parked) continue;
            if (p_bAll || bWoken || p_tNow - pStream->written >= limits.eventBeat) {
                pStream->parked = false;
                MHD_resume_connection(pStream->connection);
            }
        }
    }

    void beatLoop() {
        size_t nPeak = 0;
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop) {
            cond.wait_for(lock, kTick, [this] { return stop || wakes != wakesSeen; });
            const Clock::time_point tNow = Clock::now();
            resumeLocked(tNow, stop);
            enforceDeadlinesLocked(tNow);
            // After a crowd left, the loop threads' allocator arenas keep what
            // its connections used: on a camera that memory is given back.
            nPeak = std::max(nPeak, connections.size());
            if (nPeak >= kTrimAfter && connections.size() < nPeak / 4) {
                nPeak = connections.size();
                lock.unlock();
                malloc_trim(0);
                lock.lock();
            }
        }
    }
};

namespace {

using State = HttpDaemon::State;

void onConnection(void* p_pState, MHD_Connection* p_pConn, void** p_ppContext,
                  MHD_ConnectionNotificationCode p_eCode) {
    State& state = *static_cast<State*>(p_pState);
    std::lock_guard<std::mutex> guard(state.mutex);
    if (p_eCode == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* pInfo =
            MHD_get_connection_info(p_pConn, MHD_CONNECTION_INFO_CONNECTION_FD);
        auto* pConn =
            new Connection{pInfo ? pInfo->connect_fd : -1, Clock::now(), false, false, false, {}};
        pConn->at = state.connections.insert(state.connections.end(), pConn);
        *p_ppContext = pConn;
        state.makeRoomLocked();
        return;
    }
    // Called before the socket is closed, so no shutdown() above finds its
    // number taken by another connection.
    auto* pConn = static_cast<Connection*>(*p_ppContext);
    if (!pConn) return;
    if (pConn->closing) --state.closing;
    state.connections.erase(pConn->at);
    delete pConn;
    *p_ppContext = nullptr;
}

void onCompleted(void* p_pState, MHD_Connection*, void** p_ppRequest, MHD_RequestTerminationCode) {
    auto* pRequest = static_cast<Request*>(*p_ppRequest);
    if (!pRequest) return;
    State& state = *static_cast<State*>(p_pState);
    if (pRequest->connection) {
        std::lock_guard<std::mutex> guard(state.mutex);
        pRequest->connection->busy = false;
        pRequest->connection->served = true;
        pRequest->connection->since = Clock::now();
    }
    delete pRequest;
    *p_ppRequest = nullptr;
}

ssize_t onStreamRead(void* p_pStream, uint64_t, char* p_pBuf, size_t p_nMax) {
    Stream& stream = *static_cast<Stream*>(p_pStream);
    State& state = *stream.state;
    for (;;) {
        if (stream.sent < stream.text.size()) {
            const size_t nCount = std::min(p_nMax, stream.text.size() - stream.sent);
            stream.text.copy(p_pBuf, nCount, stream.sent);
            stream.sent += nCount;
            return (ssize_t)nCount;
        }
        stream.text.clear();
        stream.sent = 0;
        uint64_t nWakes;
        bool bBeat;
        {
            std::lock_guard<std::mutex> guard(state.mutex);
            if (state.stop) return MHD_CONTENT_READER_END_OF_STREAM;
            nWakes = state.wakes;
            bBeat = Clock::now() - stream.written >= state.limits.eventBeat;
        }
        if (!stream.body->pull(stream.text, bBeat)) return MHD_CONTENT_READER_END_OF_STREAM;
        if (!stream.text.empty()) {
            stream.written = Clock::now();
            continue;
        }
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.stop) return MHD_CONTENT_READER_END_OF_STREAM;
        // A wake that came while pulling is not slept through.
        if (state.wakes != nWakes) continue;
        stream.parked = true;
        MHD_suspend_connection(stream.connection);
        return 0;
    }
}

void onStreamFree(void* p_pStream) {
    auto* pStream = static_cast<Stream*>(p_pStream);
    {
        std::lock_guard<std::mutex> guard(pStream->state->mutex);
        pStream->state->streams.erase(pStream->at);
    }
    delete pStream;
}

MHD_Result answer(State& p_state, MHD_Connection* p_pConn, RawResponse& p_stRes) {
    MHD_Response* pResponse = nullptr;
    if (p_stRes.stream) {
        auto* pStream = new Stream{&p_state, p_pConn, p_stRes.stream};
        pStream->written = Clock::now();
        {
            std::lock_guard<std::mutex> guard(p_state.mutex);
            pStream->at = p_state.streams.insert(p_state.streams.end(), pStream);
        }
        const size_t nBlock = p_stRes.stream->block;
        pResponse = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, nBlock ? nBlock : kStreamBlock, onStreamRead, pStream, onStreamFree);
        // Its beat finds a gone peer; an idle timeout would end a quiet stream.
        MHD_set_connection_option(p_pConn, MHD_CONNECTION_OPTION_TIMEOUT, 0u);
        const Connection* pConn = connectionOf(p_pConn);
        if (pResponse && nBlock && pConn) {
            // Unchunked, the loop sends from the response's block, a whole part
            // at a time; a socket buffer as large takes it in one call instead
            // of a wake per piece, and still holds no more than a part or two
            // for a client that does not read.
            MHD_set_response_options(pResponse, MHD_RF_HTTP_VERSION_1_0_ONLY, MHD_RO_END);
            const int nBytes = (int)nBlock;
            setsockopt(pConn->fd, SOL_SOCKET, SO_SNDBUF, &nBytes, sizeof nBytes);
        }
    } else {
        pResponse = MHD_create_response_from_buffer(p_stRes.body.size(), &p_stRes.body[0],
                                                    MHD_RESPMEM_MUST_COPY);
    }
    if (!pResponse) return MHD_NO;
    if (!p_stRes.contentType.empty())
        MHD_add_response_header(pResponse, "Content-Type", p_stRes.contentType.c_str());
    for (const auto& header : p_stRes.headers)
        MHD_add_response_header(pResponse, header.first.c_str(), header.second.c_str());
    const MHD_Result eResult = MHD_queue_response(p_pConn, (unsigned)p_stRes.status, pResponse);
    MHD_destroy_response(pResponse);
    return eResult;
}

MHD_Result onRequest(void* p_pState, MHD_Connection* p_pConn, const char* p_szUrl,
                     const char* p_szMethod, const char*, const char* p_pUpload,
                     size_t* p_pUploadSize, void** p_ppRequest) {
    State& state = *static_cast<State*>(p_pState);
    auto* pRequest = static_cast<Request*>(*p_ppRequest);
    if (!pRequest) {
        pRequest = new Request;
        *p_ppRequest = pRequest;
        RawRequest& raw = pRequest->raw;
        raw.path = p_szUrl;
        raw.method = p_szMethod;
        MHD_get_connection_values(p_pConn, MHD_HEADER_KIND, addHeader, &raw.headers);
        MHD_get_connection_values(p_pConn, MHD_GET_ARGUMENT_KIND, addValue, &raw.query);
        const MHD_ConnectionInfo* pInfo =
            MHD_get_connection_info(p_pConn, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        raw.remoteAddress = addressText(pInfo ? pInfo->client_addr : nullptr);
        pRequest->connection = connectionOf(p_pConn);
        if (pRequest->connection) {
            std::lock_guard<std::mutex> guard(state.mutex);
            pRequest->connection->busy = true;
        }
        MHD_set_connection_option(p_pConn, MHD_CONNECTION_OPTION_TIMEOUT,
                                  (unsigned)state.limits.keepAlive.count());
        // Refused by its length alone, before the client is told to go on.
        const auto itLength = raw.headers.find("content-length");
        const uint64_t nLength =
            itLength == raw.headers.end() ? 0 : strtoull(itLength->second.c_str(), nullptr, 10);
        if (nLength > state.maxBody) {
            pRequest->tooLarge = true;
            if (raw.headers.count("expect") || nLength > kDrainBytes) {
                RawResponse stRes = state.tooLarge(pRequest->raw);
                return answer(state, p_pConn, stRes);
            }
        }
        return MHD_YES;
    }
    if (*p_pUploadSize > 0) {
        std::string& strBody = pRequest->raw.body;
        if (!pRequest->tooLarge && strBody.size() + *p_pUploadSize > state.maxBody) {
            pRequest->tooLarge = true;
            strBody.clear();
        }
        if (pRequest->tooLarge) pRequest->drained += *p_pUploadSize;
        if (pRequest->drained > kDrainBytes) {
            RawResponse stRes = state.tooLarge(pRequest->raw);
            return answer(state, p_pConn, stRes);
        }
        if (!pRequest->tooLarge) strBody.append(p_pUpload, *p_pUploadSize);
        *p_pUploadSize = 0;
        return MHD_YES;
    }
    if (pRequest->tooLarge) {
        RawResponse stRes = state.tooLarge(pRequest->raw);
        return answer(state, p_pConn, stRes);
    }
    if (pRequest->posted) return answer(state, p_pConn, pRequest->response);
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // Stopping: nothing more is handed to the workers the loop waits for.
        if (state.stop) return MHD_NO;
        pRequest->posted = true;
        MHD_suspend_connection(p_pConn);
    }
    state.workers.post([&state, pRequest, p_pConn] {
        state.handler(pRequest->raw, pRequest->response);
        MHD_resume_connection(p_pConn);
    });
    return MHD_YES;
}

}  // namespace

HttpDaemon::HttpDaemon(const ServerLimits& p_stLimits, Handler p_fnHandler, size_t p_nMaxBody,
                       TooLarge p_fnTooLarge)
    : m_pState(new State(p_stLimits)) {
    m_pState->handler = std::move(p_fnHandler);
    m_pState->maxBody = p_nMaxBody;
    m_pState->tooLarge = std::move(p_fnTooLarge);
}

HttpDaemon::~HttpDaemon() {
    stop();
    if (m_pState->listenFd >= 0) close(m_pState->listenFd);
}

bool HttpDaemon::useTls(const std::string& p_strCertFile, const std::string& p_strKeyFile,
                        std::string& p_strError) {
    if (!MHD_is_feature_supported(MHD_FEATURE_TLS)) {
        p_strError = "this build of libmicrohttpd has no TLS";
        return false;
    }
    if (!checkTlsPair(p_strCertFile, p_strKeyFile, p_strError)) return false;
    if (!readText(p_strCertFile, m_pState->cert) || !readText(p_strKeyFile, m_pState->key)) {
        p_strError = "cannot read " + p_strCertFile + " or " + p_strKeyFile;
        return false;
    }
    return true;
}

bool HttpDaemon::tls() const { return !m_pState->cert.empty(); }

bool HttpDaemon::bind(const std::string& p_strAddress, int p_nPort, std::string& p_strError) {
    addrinfo stHints = {};
    stHints.ai_family = AF_UNSPEC;
    stHints.ai_socktype = SOCK_STREAM;
    stHints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* pList = nullptr;
    const std::string strPort = std::to_string(p_nPort);
    const int nFound = getaddrinfo(p_strAddress.c_str(), strPort.c_str(), &stHints, &pList);
    const std::string strWhere = "cannot listen on " + p_strAddress + " port " + strPort + ": ";
    if (nFound != 0) {
        p_strError = strWhere + gai_strerror(nFound);
        return false;
    }
    int nError = EADDRNOTAVAIL;
    for (addrinfo* pAt = pList; pAt; pAt = pAt->ai_next) {
        const int fd = socket(pAt->ai_family, pAt->ai_socktype | SOCK_CLOEXEC, pAt->ai_protocol);
        if (fd < 0) {
            nError = errno;
            continue;
        }
        // SO_REUSEADDR only: a restarted server binds while old connections
        // linger, but no second server shares a port in use (SO_REUSEPORT).
        int nYes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nYes, sizeof nYes);
        sockaddr_storage stBound = {};
        socklen_t nLen = sizeof stBound;
        if (::bind(fd, pAt->ai_addr, pAt->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&stBound), &nLen) == 0) {
            m_pState->listenFd = fd;
            m_pState->family = pAt->ai_family;
            m_pState->port = ntohs(stBound.ss_family == AF_INET6
                                       ? reinterpret_cast<sockaddr_in6*>(&stBound)->sin6_port
                                       : reinterpret_cast<sockaddr_in*>(&stBound)->sin_port);
            freeaddrinfo(pList);
            return true;
        }
        nError = errno;
        close(fd);
    }
    freeaddrinfo(pList);
    p_strError = strWhere + strerror(nError);
    return false;
}

int HttpDaemon::port() const { return m_pState->port; }

bool HttpDaemon::run() {
    State& state = *m_pState;
    const ServerLimits& limits = state.limits;
    unsigned nFlags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    nFlags |= MHD_is_feature_supported(MHD_FEATURE_EPOLL) ? MHD_USE_EPOLL : MHD_USE_POLL;
    if (state.family == AF_INET6) nFlags |= MHD_USE_IPv6;
    if (tls()) nFlags |= MHD_USE_TLS;
    std::vector<MHD_OptionItem> vecOptions = {
        {MHD_OPTION_LISTEN_SOCKET, state.listenFd, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, (intptr_t)limits.connections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, (intptr_t)limits.perAddress, nullptr},
        // The loop's own idle timeout backs the deadlines the beat loop keeps.
        {MHD_OPTION_CONNECTION_TIMEOUT, (intptr_t)limits.head.count(), nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, (intptr_t)limits.threads, nullptr},
        {MHD_OPTION_THREAD_STACK_SIZE, (intptr_t)limits.threadStack, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, (intptr_t)onCompleted, &state},
        {MHD_OPTION_NOTIFY_CONNECTION, (intptr_t)onConnection, &state},
    };
    if (tls()) {
        vecOptions.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, &state.cert[0]});
        vecOptions.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, &state.key[0]});
    }
    vecOptions.push_back({MHD_OPTION_END, 0, nullptr});
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.stop) return true;
        if (state.listenFd < 0) return false;
        state.daemon = MHD_start_daemon(nFlags, 0, nullptr, nullptr, onRequest, &state,
                                        MHD_OPTION_ARRAY, vecOptions.data(), MHD_OPTION_END);
        if (!state.daemon) return false;
        state.listenFd = -1;  // the daemon's now, closed when it stops
    }
    state.beatLoop();
    // Every stream was resumed by the beat loop's last turn, and every request
    // with a worker is by the end of its job, as stopping needs.
    state.workers.drain();
    MHD_stop_daemon(state.daemon);
    std::lock_guard<std::mutex> guard(state.mutex);
    state.daemon = nullptr;
    return true;
}

bool HttpDaemon::isRunning() const {
    std::lock_guard<std::mutex> guard(m_pState->mutex);
    return m_pState->daemon != nullptr && !m_pState->stop;
}

void HttpDaemon::stop() {
    {
        std::lock_guard<std::mutex> guard(m_pState->mutex);
        m_pState->stop = true;
    }
    m_pState->cond.notify_all();
}

void HttpDaemon::wake() {
    {
        std::lock_guard<std::mutex> guard(m_pState->mutex);
        ++m_pState->wakes;
    }
    m_pState->cond.notify_all();
}
