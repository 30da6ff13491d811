// The HTTP server alone, over a small route table of its own: slow and idle
// clients, the bound on connections, the port, bodies it cannot read and the
// event stream.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <thread>

#include "RawClient.h"
#include "ThreadCount.h"
#include "ValueRoutes.h"
#include "WebServer.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A case's name in the test list: its description, '_' for all but letters and digits.
struct CaseName {
    // A template, because each suite here has its own parameter struct. Any struct with a member
    // "what" that converts to a string will do.
    template <class Info>
    std::string operator()(const Info& p_info) const {
        std::string strName = p_info.param.what;
        // "50 idle kept-alive" becomes "50_idle_kept_alive". The cast matters where char is
        // signed, as isalnum is undefined for negative values.
        for (char& c : strName)
            if (!isalnum((unsigned char)c)) c = '_';
        return strName;
    }
} caseName;

// A complete request: the empty line ends the head, and without a Connection header HTTP/1.1 keeps
// the connection open after the answer.
const std::string kGet = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class WebServerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The waiting handler is let go before the server is stopped; otherwise a test that failed
        // early could leave /api/slow blocked while stop() waits for the server's thread.
        releaseSlow();
        stop();
    }

    void start(const ServerLimits& p_stLimits = ServerLimits()) {
        // The routes refer to the fixture's value and to the fixture itself, so the server must be
        // gone before the members are destroyed. TearDown() sees to that.
        std::vector<ApiRoute> vecRoutes = valueRoutes(value);
        vecRoutes.push_back({"GET", "/api/slow", [this](const ApiRequest&) -> Json {
                                 std::unique_lock<std::mutex> lock(slowMutex);
                                 // The predicate is checked before waiting, so a request that
                                 // arrives after releaseSlow() is answered at once and does not
                                 // wait for a notification that has already passed.
                                 slowCond.wait(lock, [this] { return slowDone; });
                                 return Json::object();
                             }});
        vecRoutes.push_back({"GET", "/api/fail", [](const ApiRequest&) -> Json {
                                 // The text imitates a standard library message, so that a test
                                 // can look for it in the answer and fail if it got out.
                                 throw std::runtime_error("vector::_M_range_check");
                             }});
        server = std::make_unique<WebServer>(std::move(vecRoutes), p_stLimits);
        std::string strError;
        // Port 0 lets the system choose a free one, which keeps parallel runs apart; the tests ask
        // server->port() for the number.
        ASSERT_TRUE(server->bind("127.0.0.1", 0, strError)) << strError;
        // run() keeps its thread until the server is stopped. The loop after it waits until the
        // server reports that it is running, so no test connects too early.
        thread = std::thread([this] { server->run(); });
        while (!server->isRunning()) std::this_thread::sleep_for(milliseconds(2));
    }
    void stop() {
        // The order is fixed: stop() makes run() return, join() waits for that, and only then is
        // the server destroyed. Both checks let this be called again, as TearDown() does after a
        // test that has stopped the server itself.
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        server.reset();
    }

    // A new client's read and set, both answered and right; the time they took.
    double servedFresh(int p_nValue) {
        // The measured time includes opening the connection, since the client is new and connects
        // with its first request.
        const auto tStart = Clock::now();
        httplib::Client objClient("127.0.0.1", server->port());
        objClient.set_read_timeout(10);
        httplib::Result set =
            objClient.Post("/api/params", Json{{"value", p_nValue}}.dump(), "application/json");
        httplib::Result get = objClient.Get("/api/status");
        const double dSeconds = std::chrono::duration<double>(Clock::now() - tStart).count();
        // These are EXPECTs because an ASSERT cannot be used in a function that returns a value. A
        // missing answer is therefore tested for before each use.
        EXPECT_TRUE(set && set->status == 200) << (set ? set->body : "no answer to the set");
        EXPECT_TRUE(get && get->status == 200) << (get ? get->body : "no answer to the read");
        if (get) {
            EXPECT_EQ(p_nValue, Json::parse(get->body)["value"]);
        }
        return dSeconds;
    }

    // A bare client is served, tried for up to 5 s while the server has no room.
    bool servedOnceThereIsRoom() {
        // 100 tries with a pause of 50 ms make up the 5 s, not counting the time the tries
        // themselves take.
        for (int i = 0; i < 100; ++i) {
            RawClient objNext(server->port());
            objNext.send(kGet);
            // The closing brace marks the end of the small JSON answer. A refusal could contain
            // one as well, so the status is checked too.
            if (objNext.readUntil("}") && objNext.text().find("200 OK") != std::string::npos)
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    // The median time of a few fresh clients, for a steadier ratio.
    double medianServed(int p_nValue) {
        std::vector<double> vecSeconds;
        // Each round sets another value, so medianServed(10) sends 10 to 14 and an answer left
        // over from the round before would be noticed.
        for (int i = 0; i < 5; ++i) vecSeconds.push_back(servedFresh(p_nValue + i));
        std::sort(vecSeconds.begin(), vecSeconds.end());
        // With five sorted times this is index 2, the third, so up to two outliers on one side do
        // not move the result beyond the measured middle.
        return vecSeconds[vecSeconds.size() / 2];
    }

    void releaseSlow() {
        {
            // The flag is changed under the mutex the handler waits with, so the change cannot
            // fall unnoticed between its check and its sleep. The lock is released before the
            // notification, so the woken thread need not wait for it.
            std::lock_guard<std::mutex> guard(slowMutex);
            slowDone = true;
        }
        slowCond.notify_all();
    }

    // Starts at 0 for each test, which the bad body cases rely on to see that nothing was set.
    std::atomic<int> value{0};
    std::mutex slowMutex;
    std::condition_variable slowCond;
    bool slowDone = false;  // /api/slow answers once this is set
    std::unique_ptr<WebServer> server;
    std::thread thread;
};

// How a crowd of slow clients holds its connections open.
struct Crowd {
    const char* what;
    size_t count;
    // Runs once for each client, right after it has connected.
    std::function<void(RawClient&)> open;  // what each sends before it goes quiet
    // When false, the test makes no demand either way: the connections may stay open or be closed.
    bool cut;                              // the server must close them
};

std::ostream& operator<<(std::ostream& p_os, const Crowd& p_crowd) { return p_os << p_crowd.what; }

// The three crowds stop at different stages: in the middle of a request head, after a finished
// answer, and inside an answer that does not end. The last two wait for the server's first output,
// so the connection has really reached that stage before the next one is opened.
const Crowd kCrowds[] = {
    // The next byte would come after 2 s, later than the server waits for it.
    {"50 trickling a header byte every 2 s", 50, [](RawClient& c) { c.send("G"); }, true},
    {"50 idle kept-alive", 50,
     [](RawClient& c) {
         c.send(kGet);
         c.readUntil("}");
     },
     false},
    {"20 open event streams", 20,
     [](RawClient& c) {
         c.send("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
         c.readUntil("retry:");
     },
     false},
};

class WebServerCrowdTest : public WebServerTest, public ::testing::WithParamInterface<Crowd> {};

TEST_P(WebServerCrowdTest, LeavesAFreshClientServedOnBoundedThreads) {
    const Crowd& crowd = GetParam();
    ServerLimits stLimits;
    // A short idle time lets the handlers' threads end well within the 5 s that the test waits for
    // them further down.
    stLimits.workerIdle = milliseconds(200);
    start(stLimits);
    // Counted before the first request, so that threads begun for requests show up as growth over
    // this number.
    const size_t nBaseThreads = threadCount();
    const double dUnloaded = medianServed(1);

    std::vector<std::unique_ptr<RawClient>> vecCrowd;
    for (size_t i = 0; i < crowd.count; ++i) {
        // Eight from each address, under the per-address limit.
        const std::string strSource = "127.0.1." + std::to_string(1 + i / 8);
        vecCrowd.push_back(std::make_unique<RawClient>(server->port(), strSource.c_str()));
        ASSERT_TRUE(vecCrowd.back()->connected()) << crowd.what;
        crowd.open(*vecCrowd.back());
    }
    const double dLoaded = medianServed(10);
    // Not a thread for each connection: the loop's serve them all, and the
    // handlers' threads are bounded.
    EXPECT_LE(threadCount(), nBaseThreads + stLimits.workers) << crowd.what;
    // The ratio is recorded and printed but not checked, as timings depend on the machine and its
    // load.
    RecordProperty("loaded_to_unloaded", std::to_string(dLoaded / dUnloaded));
    std::cout << crowd.what << ": a fresh read and set took " << dLoaded / dUnloaded
              << "x the unloaded time" << std::endl;

    // Once idle, the handlers' threads end.
    for (int i = 0; i < 50 && threadCount() > nBaseThreads; ++i)
        std::this_thread::sleep_for(milliseconds(100));
    // Equality, not an upper bound: it also fails if one of the server's lasting threads has ended
    // under the crowd.
    EXPECT_EQ(threadCount(), nBaseThreads) << crowd.what;

    // Only the crowd with unfinished heads has to be cut; for the others the test is over here.
    if (!crowd.cut) return;
    for (auto& pClient : vecCrowd)
        EXPECT_TRUE(pClient->closedWithin(std::chrono::seconds(10))) << crowd.what;
}

INSTANTIATE_TEST_SUITE_P(Each, WebServerCrowdTest, ::testing::ValuesIn(kCrowds), caseName);

// Even with a single loop thread, a handler that takes its time (a flush to
// flash) leaves the other connections served.
TEST_F(WebServerTest, ASlowHandlerHoldsUpNoOtherClient) {
    ServerLimits stLimits;
    // With one loop thread, a handler run on the loop itself would block everyone, and the fresh
    // client below would get no answer.
    stLimits.threads = 1;
    start(stLimits);
    RawClient objSlow(server->port());
    objSlow.send("GET /api/slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    servedFresh(5);
    // Shows that the slow request was still unanswered while the other client was served; without
    // this the test would also pass if /api/slow answered at once.
    EXPECT_FALSE(objSlow.readUntil("200 OK", milliseconds(50))) << "the slow one was not slow";
    releaseSlow();
    EXPECT_TRUE(objSlow.readUntil("200 OK")) << objSlow.text();
}

TEST_F(WebServerTest, AHeadTrickledFasterThanTheIdleTimeoutIsCutAtTheHeadDeadline) {
    ServerLimits stLimits;
    // The deadline must be shorter than the trickle below, which can last about 2 s.
    stLimits.head = std::chrono::seconds(1);
    start(stLimits);
    RawClient objSlow(server->port());
    bool bClosed = false;
    // Each byte comes well within the read wait, so only the deadline ends it.
    for (size_t i = 0; i < kGet.size() - 2 && !bClosed; ++i) {
        objSlow.send(kGet.substr(i, 1));
        // The wait for a close is also the pause between two bytes.
        bClosed = objSlow.closedWithin(milliseconds(50));
    }
    EXPECT_TRUE(bClosed) << "the whole head came in: " << objSlow.text();
}

TEST_F(WebServerTest, AtTheBoundTheConnectionIdleLongestMakesRoomForANewClient) {
    ServerLimits stLimits;
    // A small bound lets four clients fill the server, so that a fifth has to displace one.
    stLimits.connections = 4;
    start(stLimits);
    std::vector<std::unique_ptr<RawClient>> vecHeld;
    for (size_t i = 0; i < stLimits.connections; ++i) {
        vecHeld.push_back(std::make_unique<RawClient>(server->port()));
        vecHeld.back()->send(kGet);
        // Each answer is read before the next client connects. This fixes the order of idleness:
        // the first has been idle longest, the last for the shortest time.
        ASSERT_TRUE(vecHeld.back()->readUntil("}")) << vecHeld.back()->text();
    }
    EXPECT_TRUE(servedOnceThereIsRoom());
    EXPECT_TRUE(vecHeld.front()->closedWithin(std::chrono::seconds(5)));
    // Checked after the first one's close, to show that room was made at the right end of the
    // order.
    EXPECT_FALSE(vecHeld.back()->closedWithin(milliseconds(100))) << "the newest went first";
}

// What the clients of one address do after connecting: the limit must hold whether they send
// nothing or complete a request.
struct AddressCrowd {
    const char* what;
    std::function<void(RawClient&)> open;
};

std::ostream& operator<<(std::ostream& p_os, const AddressCrowd& p_case) {
    return p_os << p_case.what;
}

class WebServerAddressTest : public WebServerTest,
                             public ::testing::WithParamInterface<AddressCrowd> {};

// One address holding more connections than its share loses the surplus at
// once, whatever they send, and another address is served meanwhile.
TEST_P(WebServerAddressTest, ConnectionsPastTheAddressLimitCloseAndOthersAreServed) {
    ServerLimits stLimits;
    stLimits.perAddress = 4;
    start(stLimits);
    std::vector<std::unique_ptr<RawClient>> vecCrowd;
    for (int i = 0; i < 12; ++i) {
        vecCrowd.push_back(std::make_unique<RawClient>(server->port(), "127.0.2.1"));
        GetParam().open(*vecCrowd.back());
    }
    size_t nClosed = 0;
    // Each close adds 1 and each connection still open adds 0 after its 200 ms.
    for (auto& pClient : vecCrowd) nClosed += pClient->closedWithin(milliseconds(200));
    EXPECT_GE(nClosed, 8u) << GetParam().what;
    servedFresh(7);
}

INSTANTIATE_TEST_SUITE_P(Each, WebServerAddressTest,
                         ::testing::Values(AddressCrowd{"silent", [](RawClient&) {}},
                                           AddressCrowd{"kept alive",
                                                        [](RawClient& c) {
                                                            c.send(kGet);
                                                            // A connection past the limit gets no answer to wait
                                                            // for, so the wait is kept short.
                                                            c.readUntil("}", milliseconds(500));
                                                        }}),
                         caseName);

// One raw request and what its answer must and must not contain. The connection's fate is checked
// in both directions: with closes false, a close within the second is a failure.
struct Refusal {
    const char* what;
    std::string request;
    const char* expect;     // in the answer
    const char* notExpect;  // never in it
    bool closes;
};

std::ostream& operator<<(std::ostream& p_os, const Refusal& p_case) { return p_os << p_case.what; }

class WebServerProtocolTest : public WebServerTest,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(WebServerProtocolTest, AnswersInTheClientsProtocol) {
    const Refusal& c = GetParam();
    start();
    RawClient objClient(server->port());
    objClient.send(c.request);
    // The close is waited for before the text is searched, so the answer has had time to arrive.
    EXPECT_EQ(c.closes, objClient.closedWithin(std::chrono::seconds(1))) << c.what;
    EXPECT_NE(std::string::npos, objClient.text().find(c.expect)) << c.what << objClient.text();
    EXPECT_EQ(std::string::npos, objClient.text().find(c.notExpect)) << c.what << objClient.text();
}

// The refused body is only announced, with a length of 10 * 1024 * 1024 = 10485760, and never
// sent. The 413 therefore has to come from the head alone, and a 100 Continue before it would have
// invited the client to send the body.
INSTANTIATE_TEST_SUITE_P(
    Each, WebServerProtocolTest,
    ::testing::Values(
        Refusal{"Connection close in capitals",
                "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: CLOSE\r\n\r\n",
                "200 OK", "Keep-Alive", true},
        Refusal{"kept alive without a promise it does not keep", kGet, "200 OK", "Keep-Alive",
                false},
        Refusal{"a body refused by its length before 100 Continue",
                "POST /api/params HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                "application/json\r\nContent-Length: 10485760\r\nExpect: 100-continue\r\n\r\n",
                "413", "100 Continue", true}),
    caseName);

// A listener as the HTTP library's defaults made one, willing to share its port.
int sharingListener(int p_nSocket) {
    // The socket stays the caller's to close, whether or not this succeeds.
    const int nSocket = p_nSocket;
    int nYes = 1;
    setsockopt(nSocket, SOL_SOCKET, SO_REUSEADDR, &nYes, sizeof(nYes));
    // With SO_REUSEPORT on both sides, Linux lets two listeners hold one port and divides new
    // connections between them.
    setsockopt(nSocket, SOL_SOCKET, SO_REUSEPORT, &nYes, sizeof(nYes));
    // Zeroed, so the port is 0 and bind() picks a free one; getsockname() then overwrites the
    // address with the real number.
    sockaddr_in stAddr = {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLen = sizeof(stAddr);
    // The steps run in this order and stop at the first failure. A socket that could not be
    // created fails here too, so the caller needs to check only the returned port.
    if (bind(nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof(stAddr)) != 0 ||
        listen(nSocket, 4) != 0 ||
        getsockname(nSocket, reinterpret_cast<sockaddr*>(&stAddr), &nLen))
        return -1;
    // The port is stored in network byte order and has to be turned round before it is used as a
    // number.
    return ntohs(stAddr.sin_port);
}

struct SecondServer {
    const char* what;
    const char* address;
};

std::ostream& operator<<(std::ostream& p_os, const SecondServer& p_case) {
    return p_os << p_case.what;
}

class WebServerPortTest : public WebServerTest,
                          public ::testing::WithParamInterface<SecondServer> {};

TEST_P(WebServerPortTest, APortInUseIsAnErrorNamingIt) {
    const char* szSecond = GetParam().address;
    start();
    // It needs no routes, because it is never run: only its bind() is tested.
    WebServer objSecond({});
    std::string strError;
    EXPECT_FALSE(objSecond.bind(szSecond, server->port(), strError)) << GetParam().what;
    EXPECT_NE(std::string::npos, strError.find("port " + std::to_string(server->port())))
        << strError;
    // The first one still answers.
    servedFresh(3);
}

INSTANTIATE_TEST_SUITE_P(Each, WebServerPortTest,
                         ::testing::Values(SecondServer{"same address", "127.0.0.1"},
                                           SecondServer{"any address", "0.0.0.0"}),
                         caseName);

TEST_F(WebServerTest, APortHeldByASharingListenerIsNotShared) {
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    const int nPort = sharingListener(nSocket);
    ASSERT_GT(nPort, 0);
    WebServer objServer({});
    std::string strError;
    // The other listener is willing to share, so this fails only if the server does not ask for
    // sharing itself. If it did, some of its clients would end up at the other process.
    EXPECT_FALSE(objServer.bind("127.0.0.1", nPort, strError));
    EXPECT_NE(std::string::npos, strError.find(std::to_string(nPort))) << strError;
    close(nSocket);
}

TEST_F(WebServerTest, AStoppedServersPortIsFreeAgainAtOnce) {
    start();
    const int nPort = server->port();
    // A served client leaves closed connections behind, and on Linux these can hold a port in
    // TIME_WAIT for a while. Without this step the bind below would not meet that situation.
    servedFresh(4);
    stop();
    WebServer objNext({});
    std::string strError;
    EXPECT_TRUE(objNext.bind("127.0.0.1", nPort, strError)) << strError;
}

// A body the server has to refuse with 400, and a part of the reason it must give.
struct BadBody {
    const char* what;
    std::string body;
    const char* reason;
};

// The bodies fail at different stages: the first and last groups cannot be read as JSON values at
// all, while those with a text, a list or null are valid JSON and fail only when the handler asks
// for an int.
const BadBody kBadBodies[] = {
    {"a number past any double", "{\"value\":1e400}", "too large"},
    {"a negative number past any double", "{\"value\":-1e400}", "too large"},
    {"a number as a text", "{\"value\":\"12\"}", "wrong type"},
    {"a number as a list", "{\"value\":[12]}", "wrong type"},
    {"a number as null", "{\"value\":null}", "wrong type"},
    {"a body cut short", "{\"value\":", "malformed JSON at byte"},
    {"a body not in UTF-8", "{\"value\":\"\xff\"}", "not valid UTF-8"},
};

std::ostream& operator<<(std::ostream& p_os, const BadBody& p_case) { return p_os << p_case.what; }

class WebServerBadBodyTest : public WebServerTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(WebServerBadBodyTest, GetsA400InTheServersOwnWords) {
    const BadBody& c = GetParam();
    start();
    httplib::Client objClient("127.0.0.1", server->port());
    httplib::Result res = objClient.Post("/api/params", c.body, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(400, res->status) << c.what << ": " << res->body;
    const std::string strError = Json::parse(res->body)["error"];
    EXPECT_NE(std::string::npos, strError.find(c.reason)) << c.what << ": " << strError;
    // These are marks of the JSON library's own messages. Finding one would mean that an
    // exception's text was passed on to the client unchanged.
    for (const char* szLibrary : {"json.exception", "type_error", "syntax error", "parse error"})
        EXPECT_EQ(std::string::npos, strError.find(szLibrary)) << c.what << ": " << strError;
    // The value was 0 at the start and no body holds a 0, so any value taken from a refused body
    // would show.
    EXPECT_EQ(0, value.load()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Each, WebServerBadBodyTest, ::testing::ValuesIn(kBadBodies), caseName);

TEST_F(WebServerTest, AFailureInsideIsA500WithoutTheLibrarysText) {
    start();
    httplib::Client objClient("127.0.0.1", server->port());
    httplib::Result res = objClient.Get("/api/fail");
    ASSERT_TRUE(res);
    EXPECT_EQ(500, res->status);
    // The text is the one /api/fail throws; the client may learn that something failed, but not
    // those words.
    EXPECT_EQ(std::string::npos, res->body.find("_M_range_check")) << res->body;
}

// Offers compression as a browser does, so that the check for a missing Content-Encoding proves
// the server's choice and not the client's lack of support.
const std::string kStream =
    "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
    "Accept-Encoding: gzip, deflate, br\r\n\r\n";

TEST_F(WebServerTest, EveryOpenStreamGetsEachEventUncompressedInOrder) {
    start();
    RawClient objFirst(server->port()), objSecond(server->port());
    for (RawClient* pStream : {&objFirst, &objSecond}) {
        pStream->send(kStream);
        // Both streams must be open before anything is published, as an event sent earlier could
        // miss a stream that had not yet joined.
        ASSERT_TRUE(pStream->readUntil("retry:")) << pStream->text();
    }
    // Publishes from a thread of its own, neither the server's nor the one that reads. It is
    // joined before reading, so both events are out by then.
    std::thread objPublisher([this] {
        server->events().publish("mode", Json{{"mode", "fixed"}});
        server->events().publish("params", Json{{"params", {{{"id", 34}, {"value", 12}}}}});
    });
    objPublisher.join();
    for (RawClient* pStream : {&objFirst, &objSecond}) {
        ASSERT_TRUE(pStream->readUntil("event: params")) << pStream->text();
        ASSERT_TRUE(pStream->readUntil("\n\n", milliseconds(2000)));
        const std::string& strText = pStream->text();
        EXPECT_NE(std::string::npos, strText.find("text/event-stream")) << strText;
        EXPECT_EQ(std::string::npos, strText.find("Content-Encoding")) << strText;
        // The exact form of an event: a name line, a data line with compact JSON, and an empty
        // line that ends it.
        const size_t nMode = strText.find("event: mode\ndata: {\"mode\":\"fixed\"}\n\n");
        EXPECT_NE(std::string::npos, nMode) << strText;
        // The position of the first event must be the smaller one, which shows that the order of
        // publishing was kept.
        EXPECT_LT(nMode, strText.find("data: {\"params\":[{\"id\":34,\"value\":12}]}")) << strText;
    }
}

TEST_F(WebServerTest, AnIdleStreamBeatsAndAClosedOneFreesItsConnection) {
    ServerLimits stLimits;
    // The short beat brings the keep-alive line quickly. A line starting with a colon is a comment
    // in an event stream, so a page ignores it.
    stLimits.eventBeat = milliseconds(50);
    stLimits.connections = 1;
    start(stLimits);
    {
        RawClient objStream(server->port());
        objStream.send(kStream);
        EXPECT_TRUE(objStream.readUntil(": keep-alive")) << objStream.text();
    }
    // With room for one connection, the next client is served only once the
    // stream's thread has found its page gone.
    EXPECT_TRUE(servedOnceThereIsRoom());
}

TEST_F(WebServerTest, StoppingEndsOpenStreams) {
    start();
    RawClient objStream(server->port());
    objStream.send(kStream);
    // Waits until the stream is open, so that stop() meets a running stream and not a request
    // still on its way.
    ASSERT_TRUE(objStream.readUntil("retry:"));
    // This joins the server's thread, so the test would hang here if an open stream kept run()
    // from returning.
    stop();
    EXPECT_TRUE(objStream.closedWithin(std::chrono::seconds(5)));
}

}  // namespace
