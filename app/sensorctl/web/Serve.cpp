#include "Serve.h"

#include <getopt.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

#include "LangRoutes.h"
#include "MediaRoutes.h"
#include "ApiWire.h"
#include "CommandInfo.h"
#include "LocalApi.h"
#include "Numbers.h"
#include "ServeOnvif.h"
#include "PresetRoutes.h"
#include "ServeAccess.h"
#include "ServeStreams.h"
#include "WebServer.h"

namespace {

// The type a signal handler may portably write; volatile makes the waiting loop read it afresh on
// each pass.
volatile sig_atomic_t g_bStop = 0;

void onStopSignal(int) { g_bStop = 1; }

// The sensor thread runs already and may be the one a signal lands on: the
// handler only raises a flag, and this thread stops the server.
void catchStopSignals() {
    struct sigaction stAction = {};
    stAction.sa_handler = onStopSignal;
    stAction.sa_flags = SA_RESTART;
    sigemptyset(&stAction.sa_mask);
    sigaction(SIGINT, &stAction, nullptr);
    sigaction(SIGTERM, &stAction, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

struct ServeOptions {
    std::string address = "127.0.0.1";
    int port = WebServer::kDefaultPort;
    bool onvif = false;
    bool discovery = true;
    std::string onvifMap = SENSORCTL_ONVIF_MAP;
    std::string lang;   // empty: the first language
    int rtspPort = -1;  // -1: none, unless --onvif asks for the default
    AccessOptions access;
    ServerLimits limits;
};

bool parsePort(const char* p_szOption, const char* p_szValue, int& p_nPort,
               std::string& p_strError) {
    int64_t nNumber = 0;
    if (!sensorctl::parseNumber(p_szValue, 0, 65535, nNumber, p_strError)) {
        p_strError = std::string(p_szOption) + ": " + p_strError;
        return false;
    }
    p_nPort = (int)nNumber;
    return true;
}

bool parseServeOptions(const std::vector<std::string>& p_vecArgs, ServeOptions& p_stOptions,
                       std::string& p_strError) {
    static const option kLong[] = {
        {"port", required_argument, nullptr, 'p'},
        {"listen", required_argument, nullptr, 'l'},
        {"onvif", no_argument, nullptr, 'o'},
        {"onvif-map", required_argument, nullptr, 'm'},
        {"no-discovery", no_argument, nullptr, 'D'},
        {"lang", required_argument, nullptr, 'L'},
        {"tls", no_argument, nullptr, 't'},
        {"cert", required_argument, nullptr, 'c'},
        {"key", required_argument, nullptr, 'k'},
        {"insecure", no_argument, nullptr, 'i'},
        {"idle", required_argument, nullptr, 'I'},
        {"session-age", required_argument, nullptr, 'A'},
        {"per-address", required_argument, nullptr, 'P'},
        {"rtsp-port", required_argument, nullptr, 'r'},
        {nullptr, 0, nullptr, 0},
    };
    std::vector<std::string> vecWords = {"serve"};
    vecWords.insert(vecWords.end(), p_vecArgs.begin(), p_vecArgs.end());
    std::vector<char*> vecArgv;
    vecArgv.reserve(vecWords.size() + 1);
    for (std::string& strWord : vecWords) vecArgv.push_back(&strWord[0]);
    vecArgv.push_back(nullptr);
    optind = 0;  // 0, not 1: getopt starts afresh after the program's own options
    opterr = 0;
    int nOpt;
    while ((nOpt = getopt_long((int)vecWords.size(), vecArgv.data(), "+:", kLong, nullptr)) != -1) {
        int64_t nNumber = 0;
        switch (nOpt) {
            case 'p':
                if (!parsePort("--port", optarg, p_stOptions.port, p_strError)) return false;
                break;
            case 'I':
                if (!sensorctl::parseNumber(optarg, 1, 24 * 3600, nNumber, p_strError)) {
                    p_strError = "--idle: " + p_strError;
                    return false;
                }
                p_stOptions.access.idle = std::chrono::seconds(nNumber);
                break;
            case 'A':
                if (!sensorctl::parseNumber(optarg, 60, 30 * 24 * 3600, nNumber, p_strError)) {
                    p_strError = "--session-age: " + p_strError;
                    return false;
                }
                p_stOptions.access.sessionAge = std::chrono::seconds(nNumber);
                break;
            case 'P':
                if (!sensorctl::parseNumber(optarg, 1, 1000, nNumber, p_strError)) {
                    p_strError = "--per-address: " + p_strError;
                    return false;
                }
                p_stOptions.limits.perAddress = (size_t)nNumber;
                break;
            case 'r':
                if (!parsePort("--rtsp-port", optarg, p_stOptions.rtspPort, p_strError))
                    return false;
                break;
            case 't':
                p_stOptions.access.tls = true;
                break;
            case 'c':
                p_stOptions.access.cert = optarg;
                break;
            case 'k':
                p_stOptions.access.key = optarg;
                break;
            case 'i':
                p_stOptions.access.insecure = true;
                break;
            case 'l':
                p_stOptions.address = optarg;
                break;
            case 'o':
                p_stOptions.onvif = true;
                break;
            case 'm':
                p_stOptions.onvifMap = optarg;
                break;
            case 'D':
                p_stOptions.discovery = false;
                break;
            case 'L':
                p_stOptions.lang = optarg;
                break;
            case ':':
                p_strError = std::string("option ") + vecArgv[optind - 1] + " needs a value";
                return false;
            default:
                p_strError = std::string("unknown option ") + vecArgv[optind - 1];
                return false;
        }
    }
    if (optind < (int)vecWords.size()) {
        p_strError = "unexpected \"" + vecWords[optind] + "\"";
        return false;
    }
    return true;
}

std::string urlOf(const std::string& p_strAddress, int p_nPort, bool p_bTls) {
    const bool bV6 = p_strAddress.find(':') != std::string::npos;
    return (p_bTls ? "https://" : "http://") + (bV6 ? "[" + p_strAddress + "]" : p_strAddress) +
           ":" + std::to_string(p_nPort) + "/";
}

// Room for the server's connections besides the program's own files.
void raiseFileLimit(size_t p_nConnections) {
    struct rlimit stFiles;
    const rlim_t nWanted = (rlim_t)p_nConnections + 256;
    if (getrlimit(RLIMIT_NOFILE, &stFiles) == 0 && stFiles.rlim_cur < nWanted) {
        stFiles.rlim_cur = std::min(stFiles.rlim_max, nWanted);
        setrlimit(RLIMIT_NOFILE, &stFiles);
    }
}

// --lang as the tag of the nearest language there is; false, said why, when none is near.
bool nearestLanguage(sensorctl::Session& p_objSession, std::string& p_strLang) {
    if (p_strLang.empty()) return true;
    const sensorctl::LanguageEntry* pEntry = p_objSession.languages().match(p_strLang);
    if (!pEntry) {
        fprintf(stderr,
                "sensorctl serve: --lang: no language near \"%s\" in the device root; there "
                "are %s\n",
                p_strLang.c_str(), p_objSession.languages().listed().c_str());
        return false;
    }
    p_strLang = pEntry->tag;
    return true;
}

}  // namespace

int runServe(sensorctl::LocalApi& p_objApi, const std::vector<std::string>& p_vecArgs,
             std::ostream& p_out) {
    ServeOptions stOptions;
    std::string strError;
    if (!parseServeOptions(p_vecArgs, stOptions, strError)) {
        fprintf(stderr, "sensorctl serve: %s (usage: %s)\n", strError.c_str(),
                sensorctl::infoOf("serve")->usage);
        return 2;
    }
    sensorctl::Session& objSession = p_objApi.session();
    if (!nearestLanguage(objSession, stOptions.lang)) return 2;
    catchStopSignals();
    raiseFileLimit(stOptions.limits.connections);

    std::vector<ApiRoute> vecRoutes = apiRoutes(p_objApi);
    for (auto& vecMore :
         {langRoutes(objSession, stOptions.lang), savedRoutes(objSession), presetRoutes(p_objApi)})
        vecRoutes.insert(vecRoutes.end(), vecMore.begin(), vecMore.end());
    WebServer objServer(vecRoutes, stOptions.limits);
    if (!prepareAccess(stOptions.access, stOptions.address, objSession.root(), vecRoutes, objServer,
                       strError)) {
        fprintf(stderr, "sensorctl serve: %s\n", strError.c_str());
        return 1;
    }
    objServer.addRawRoute(presetDownload(p_objApi));
    const FrameWake stWake = addMediaRoutes(objServer, p_objApi, *objSession.frames());
    // Every change, whoever made it, reaches the open pages as it happens.
    struct Subscription {
        sensorctl::LocalApi& api;
        int id;
        ~Subscription() { api.unsubscribe(id); }
    } stPush{p_objApi, p_objApi.subscribe([&objServer](const sensorctl::Change& p_stChange) {
                 objServer.events().publish(p_stChange.kind, sensorctl::changeData(p_stChange));
             })};
    ServedOnvif objOnvif;
    if (stOptions.onvif && !objOnvif.prepare(p_objApi, stOptions.onvifMap, objServer, strError)) {
        fprintf(stderr, "sensorctl serve: %s\n", strError.c_str());
        return 1;
    }
    if (!objServer.bind(stOptions.address, stOptions.port, strError)) {
        fprintf(stderr, "sensorctl serve: %s\n", strError.c_str());
        return 1;
    }
    // Started before the address is printed, which tells a caller all is ready.
    ServeStreams objStreams;
    if (!objStreams.start(objSession.root(), *objSession.frames(), stOptions.address,
                          stOptions.rtspPort, stOptions.onvif))
        return 1;
    if (stOptions.onvif)
        objOnvif.start(stOptions.address, objServer.port(), stOptions.access.tls,
                       stOptions.discovery, objStreams.settings());
    const std::string strUrl = urlOf(stOptions.address, objServer.port(), stOptions.access.tls);
    p_out << strUrl << std::endl;
    objStreams.announce(p_out);
    fprintf(stderr, "sensorctl serve: the settings page is at %s (Ctrl-C stops)\n", strUrl.c_str());
    if (stOptions.onvif)
        fprintf(stderr, "sensorctl serve: the ONVIF device service is at %sonvif/device_service\n",
                strUrl.c_str());
    std::atomic<bool> bDone{false};
    bool bServed = false;
    std::thread objThread([&] {
        bServed = objServer.run();
        bDone = true;
    });
    while (!g_bStop && !bDone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // stop() before the server listens finds nothing to stop, so ask until it ends.
    while (!bDone) {
        objServer.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    objThread.join();
    objOnvif.stop();
    if (!g_bStop || !bServed) {
        fprintf(stderr, "sensorctl serve: the server stopped listening\n");
        return 1;
    }
    return 0;
}
