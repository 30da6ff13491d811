// The typed session API in process: an attached client prints what the owner
// prints, every change reaches subscribers whoever made it, and the owner's
// socket refuses requests it cannot take without ending the owner.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "ApiWire.h"
#include "CameraOptions.h"
#include "Commands.h"
#include "DeviceRoot.h"
#include "LocalApi.h"
#include "OwnerServer.h"
#include "RemoteApi.h"
#include "RootOwner.h"
#include "host_sim.h"
#include "isp_sim.h"

namespace {

using namespace sensorctl;

// These tests run the owner's API and an attached client in one process. SetUp opens a session in
// the device root, puts a LocalApi on it, an OwnerServer over that, and then attaches a RemoteApi
// through the server's socket. A call on remote therefore crosses the socket and ends at the
// LocalApi that local calls directly, so one side can change a value and the other can check it.
// Change notices are collected by subscribing on local. The set-up order is fixed, because each
// layer needs the one before it to be running.
class ApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(openCamera(session, root.dir() + "/camera", strError)) << strError;
        host_sim::setTimeScale(0.01);
        local = std::make_unique<LocalApi>(session, "shell");
        server = std::make_unique<OwnerServer>(*local);
        ASSERT_TRUE(server->listen(session.root(), strError)) << strError;
        // The owner lives in this test process, so the test's own pid is what attach is given for
        // it.
        ASSERT_EQ(remote.attach(session.root(), getpid(), strError), RemoteApi::Attach::Attached)
            << strError;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and server is still null
        // if opening the camera failed.
        if (server) server->stop(false);
    }

    // Members are destroyed in reverse order: the client first, then the server, the local API,
    // the session and last the root, so that each goes before what it was built on.
    DeviceRoot root;
    Session session;
    std::unique_ptr<LocalApi> local;
    std::unique_ptr<OwnerServer> server;
    RemoteApi remote;
};

// Both streams are kept apart, so a text that moves from output to errors counts as a difference.
struct Printed {
    Outcome outcome;
    std::string out, err;
};

// The streams are new on each call, so a result holds the text of its own line and nothing of the
// lines before.
Printed runLine(Commands& p_objCommands, const std::string& p_strLine) {
    std::ostringstream out, err;
    const Outcome eOutcome = p_objCommands.run(p_strLine, out, err);
    return {eOutcome, out.str(), err.str()};
}

// The same interpreter runs over both APIs, with refused lines among the accepted ones, so that
// error texts are compared as well. The lines share one session and their order counts: after
// brightness=70 the line set (34,60) brings the same key, 34, down to 60 for the lines that
// follow.
TEST_F(ApiTest, AnAttachedClientPrintsWhatTheOwnerPrints) {
    Commands objLocal(*local), objRemote(remote);
    // Each line runs on the owner first, then attached: a change made twice prints the same.
    for (const char* szLine : {"list",
                               "list --json",
                               "get brightness mirror",
                               "get (34,2384) --json",
                               "set brightness=70 mirror=both",
                               "set (34,60)",
                               "preview contrast=20",
                               "restore contrast",
                               "set brightnes=1",
                               "set brightness=999",
                               "set mirror=sideways",
                               "get nothing",
                               "restore 010",
                               "all",
                               "style",
                               "style --raw",
                               "flush",
                               "last",
                               "mode",
                               "mode fixed",
                               "mode 7",
                               "scheme 1",
                               "scheme 99",
                               "scheme",
                               "schemes",
                               "schemes --json",
                               "clock 10:00",
                               "clock 25:00",
                               "status --json",
                               "zoom 20000",
                               "zoom banana",
                               "focus 5100",
                               "iris up",
                               "iris banana",
                               "ae",
                               "debug 9",
                               "wait -1",
                               "wait 0 --fast",
                               "reset",
                               "frobnicate",
                               "help set"}) {
        // Declarators in one declaration are initialised from left to right, so the owner's run is
        // finished before the attached one starts.
        const Printed stLocal = runLine(objLocal, szLine), stRemote = runLine(objRemote, szLine);
        EXPECT_EQ(stLocal.outcome, stRemote.outcome) << szLine;
        EXPECT_EQ(stLocal.out, stRemote.out) << szLine;
        EXPECT_EQ(stLocal.err, stRemote.err) << szLine;
    }
}

// The subscriber sits on the owner's side while most calls come from the client, so a notice
// recorded here shows that a remote change went through the owner's own publishing.
TEST_F(ApiTest, EveryChangeReachesSubscribersWhoeverMadeIt) {
    // Notices can arrive on other threads than the test's, for one when the sensor thread switches
    // the scheme below, so the vector is touched under this mutex.
    std::mutex mtx;
    std::vector<Change> vecChanges;
    local->subscribe([&](const Change& p_stChange) {
        std::lock_guard<std::mutex> guard(mtx);
        vecChanges.push_back(p_stChange);
    });
    // Returns the recorded kinds in order, each followed by a space, and empties the record. Each
    // check thus covers what came since the previous call, and a call whose result is dropped just
    // discards earlier notices.
    auto kinds = [&] {
        std::lock_guard<std::mutex> guard(mtx);
        std::string strKinds;
        for (const Change& stChange : vecChanges) strKinds += stChange.kind + " ";
        vecChanges.clear();
        return strKinds;
    };

    ASSERT_TRUE(remote.set({{given("brightness"), given(70)}}, true).ok());
    {
        // The block releases the lock before kinds() takes the same mutex; std::mutex is not
        // recursive, so one thread must not lock it twice.
        std::lock_guard<std::mutex> guard(mtx);
        ASSERT_EQ(vecChanges.size(), 1u);
        // Both sides are compared as parsed JSON, so spacing and the order of the keys do not
        // matter, but a missing or additional field does.
        EXPECT_EQ(changeData(vecChanges[0]),
                  nlohmann::json::parse(R"({"kept":true,"params":[{"id":34,"name":"brightness",
                                         "shown":"70","value":70}]})"));
    }
    kinds();
    // The contrast comes as text and through the owner's API, the refused brightness as a number
    // and through the client. Two calls therefore leave a single "values" notice.
    EXPECT_TRUE(local->set({{given("contrast"), given("20")}}, false).ok());
    EXPECT_TRUE(remote.set({{given("brightness"), given(999)}}, true).error) << "refused";
    EXPECT_EQ(kinds(), "values ") << "a refused set changes nothing and tells nobody";

    remote.flush();
    remote.setMode(given("fixed"));
    remote.selectScheme(given(1));
    remote.setClock(ClockTime{13, 0, 0});
    remote.last();
    remote.reset();
    // Six calls give nine notices, so one call may publish several kinds. The string pins their
    // order as well as their number.
    EXPECT_EQ(kinds(), "flush mode scheme reload clock reload reset scheme reload ");

    // A call that changes nothing tells nobody; reads never do.
    remote.setMode(given("fixed"));
    remote.selectScheme(given(1));
    kinds();
    remote.setMode(given("fixed"));
    remote.selectScheme(given(1));
    remote.setClock(ClockTime{13, 0, 0});
    remote.setClock(ClockTime{13, 0, 0});
    kinds();
    ASSERT_TRUE(remote.set({{given("brightness"), given(60)}}, true).ok());
    EXPECT_EQ(kinds(), "values ");
    // Brightness was set to 60 just above and contrast is new at 30, so two pairs asked for must
    // give one notice with one parameter.
    ASSERT_TRUE(
        remote.set({{given("brightness"), given(60)}, {given("contrast"), given(30)}}, true).ok());
    {
        std::lock_guard<std::mutex> guard(mtx);
        ASSERT_EQ(vecChanges.size(), 1u);
        ASSERT_EQ(vecChanges[0].params.size(), 1u) << "brightness held 60 already";
        EXPECT_EQ(vecChanges[0].params[0].name, "contrast");
    }
    kinds();
    remote.get({given("brightness")});
    remote.list();
    remote.schemes();
    remote.status();
    remote.style();
    remote.clock();
    EXPECT_EQ(kinds(), "");

    // In fixed mode on scheme 1, auto mode hands the choice to the sensor
    // thread, which switches back to scheme 0 (its window holds the day).
    remote.setMode(given("fixed"));
    remote.selectScheme(given(1));
    // Drops the notices of getting to fixed mode and scheme 1, so that the search below sees what
    // follows the change to auto.
    kinds();
    remote.setMode(given("auto"));
    bool bSwitched = false;
    // Polls up to 500 times with a pause of 10 ms, about five seconds in all, since the switch
    // happens on another thread at a moment the test does not control.
    for (int i = 0; i < 500 && !bSwitched; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Locked after the sleep and released at the end of each turn, so the subscriber can add
        // its notice during the pause.
        std::lock_guard<std::mutex> guard(mtx);
        // The record is not cleared between turns and is searched from the start each time. The
        // automatic flag and the step from 1 to 0 tell the sensor thread's switch from one a
        // caller asked for.
        for (const Change& stChange : vecChanges)
            bSwitched |= stChange.kind == "scheme" && stChange.automatic && stChange.scheme == 0 &&
                         stChange.previous == 1;
    }
    EXPECT_TRUE(bSwitched) << kinds();
}

// Four writers each count their own key up to 60 while the mode keeps changing. As no two writers
// share a key, the last value of each must be 60, and a lost or reordered write shows as a lower
// number.
TEST_F(ApiTest, ClientsOnThreadsAndTheSensorThreadLoseNoChange) {
    const char* const kKeys[] = {"brightness", "contrast", "saturation", "sharpness"};
    const int kRounds = 60;
    std::vector<std::thread> vecThreads;
    // The threads hold plain pointers to these clients. With unique_ptr each client stays at its
    // address while the vector grows.
    std::vector<std::unique_ptr<RemoteApi>> vecRemotes;
    for (size_t i = 0; i < 4; ++i) {
        // Half of the writers attach, half call the owner's API directly.
        Api* pApi = local.get();
        // The odd indexes attach, so contrast and sharpness go over the socket, while brightness
        // and saturation are set directly.
        if (i % 2) {
            vecRemotes.push_back(std::make_unique<RemoteApi>());
            std::string strWhy;
            ASSERT_EQ(vecRemotes.back()->attach(session.root(), getpid(), strWhy),
                      RemoteApi::Attach::Attached);
            pApi = vecRemotes.back().get();
        }
        // pApi and i are copied, because both belong to the turn of the loop that starts the
        // thread. kKeys may be taken by reference, as it outlives the join below.
        vecThreads.emplace_back([pApi, i, &kKeys] {
            // Each writer also flushes on every tenth round, six times in all, and reads the
            // status every round, so writes to flash and reads overlap with the other writers'
            // sets.
            for (int n = 1; n <= kRounds; ++n) {
                pApi->set({{given(kKeys[i]), given(n)}}, true);
                if (n % 10 == 0) pApi->flush();
                pApi->status();
            }
        });
    }
    // Mode changes meanwhile: the sensor thread judges the scheme on each of its turns.
    for (int n = 0; n < 10; ++n) remote.setMode(given(n % 2 ? "auto" : "fixed"));
    for (std::thread& thr : vecThreads) thr.join();
    // The last of the ten mode calls, n = 9, asked for auto. Fixed mode and scheme 0 settle which
    // scheme is read, so the sensor thread does not choose it during the check.
    remote.setMode(given("fixed"));
    remote.selectScheme(given(0));
    Result<GetOutcome> got =
        remote.get({given(kKeys[0]), given(kKeys[1]), given(kKeys[2]), given(kKeys[3])});
    ASSERT_TRUE(got.ok());
    for (const KeyValue& stValue : got.value.values)
        EXPECT_EQ(stValue.value, kRounds) << stValue.name;
}

// A client may give a number as one (the page) or written out (the command
// line): either way it is refused for the same reason.
// An apply changes every pair or none, flash included, and says only what it changed.
TEST_F(ApiTest, AnApplyChangesAllOrNothingAndPublishesWhatItChanged) {
    const struct {
        const char* name;
        // Called after the starting values are in place, so that the failure it arms meets the
        // apply and not the set that prepares the row.
        std::function<void()> fault;
        int brightness;  // 50 is the value held already
        int contrast;    // asked for; 200 lies outside the style
        bool persist;
        // Null means the apply must succeed. Otherwise it must fail with this text in its reason,
        // leave both values at 50 and publish nothing.
        const char* refusal;  // a part of the reason, none when applied
    } kCases[] = {
        {"applied and written", [] {}, 70, 30, true, nullptr},
        {"applied, not written", [] {}, 70, 40, false, nullptr},
        {"one value held already", [] {}, 50, 30, true, nullptr},
        {"a value outside the style", [] {}, 70, 200, true, "contrast"},
        {"the ISP refuses the second", [] { isp_sim::failCommand(2353, 0, -1); }, 70, 30, true,
         "nothing was changed"},
        {"flash not written", [] { host_sim::failRename("sensor"); }, 70, 30, true,
         "not written to flash"},
    };
    for (const auto& stCase : kCases) {
        SCOPED_TRACE(stCase.name);
        // The row before may have armed a fault, so both simulators are reset before the starting
        // values are set.
        isp_sim::reset();
        host_sim::reset();
        ASSERT_TRUE(
            local->set({{given("brightness"), given(50)}, {given("contrast"), given(50)}}, true)
                .ok());
        std::vector<Change> vecChanges;
        // Subscribed after the starting set, so its notices are not counted against the apply.
        const int nId =
            local->subscribe([&](const Change& p_stChange) { vecChanges.push_back(p_stChange); });
        stCase.fault();
        const Result<SetOutcome> res =
            remote.apply({{given("brightness"), given(stCase.brightness)},
                          {given("contrast"), given(stCase.contrast)}},
                         stCase.persist);
        // The callback refers to this turn's vector, so it has to be removed before the vector
        // goes out of scope.
        local->unsubscribe(nId);
        const Result<GetOutcome> got = local->get({given("brightness"), given("contrast")});
        ASSERT_TRUE(got.ok());
        if (stCase.refusal) {
            ASSERT_FALSE(res.ok());
            EXPECT_NE(res.error->message.find(stCase.refusal), std::string::npos)
                << res.error->message;
            // Both values are checked, even where the second pair alone was at fault: a brightness
            // left at 70 would mean that half of the apply stayed.
            EXPECT_EQ(got.value.values[0].value, 50);
            EXPECT_EQ(got.value.values[1].value, 50);
            // The message is evaluated when the check fails, which means the vector has an entry,
            // so indexing it here is in bounds.
            EXPECT_TRUE(vecChanges.empty()) << vecChanges[0].kind;
            continue;
        }
        ASSERT_TRUE(res.ok()) << res.error->message;
        EXPECT_EQ(got.value.values[0].value, stCase.brightness);
        EXPECT_EQ(got.value.values[1].value, stCase.contrast);
        // Only what changed is named, and a write to flash is told after it.
        ASSERT_EQ(vecChanges.size(), stCase.persist ? 2u : 1u);
        EXPECT_EQ(vecChanges[0].kind, "values");
        // Brightness starts at 50, so a row asking for 50 changes contrast alone and names one
        // parameter; the other applied rows name two.
        ASSERT_EQ(vecChanges[0].params.size(), stCase.brightness == 50 ? 1u : 2u);
        // Contrast, id 2353, is the second pair asked for and so comes last, whether one or two
        // parameters are named.
        EXPECT_EQ(vecChanges[0].params.back().id, 2353u);
        if (stCase.persist) {
            EXPECT_EQ(vecChanges[1].kind, "flush");
        }
    }
}

// Each operation is called with the same value twice, as an integer and as its decimal text, for
// example 999 and "999". The first message must begin with the expected reason and the second must
// equal the first.
TEST_F(ApiTest, ANumberGivenAsOneOrWrittenOutIsRefusedAlike) {
    struct Case {
        const char* what;
        // Reduces operations with different result types to their error alone, so that one loop
        // can drive them all.
        std::function<std::optional<Error>(const Given&)> call;
        int64_t number;
        const char* message;
    };
    const Case kCases[] = {
        {"a value past its range",
         [&](const Given& p_stValue) {
             return remote.set({{given("brightness"), p_stValue}}, true).error;
         },
         999, "brightness: 999 is out of range 0..100"},
        {"a value no choice has",
         [&](const Given& p_stValue) {
             return remote.set({{given("mirror"), p_stValue}}, false).error;
         },
         7, "mirror: \"7\" is not one of the choices"},
        {"a scheme past the factory set",
         [&](const Given& p_stScheme) { return remote.selectScheme(p_stScheme).error; }, 99,
         "99 is out of range 0..4 (4 is the factory set)"},
        {"a wait below zero",
         [&](const Given& p_stSeconds) { return remote.wait(p_stSeconds, true).error; }, -1,
         "-1 is out of range 0..3600"},
        {"a debug level past 7",
         [&](const Given& p_stLevel) { return remote.debug(p_stLevel, false).error; }, 9,
         "9 is out of range 0..7"},
    };
    for (const Case& c : kCases) {
        const std::optional<Error> optNumber = c.call(given(c.number));
        const std::optional<Error> optText = c.call(given(std::to_string(c.number)));
        // Both calls must have been refused before their messages are read, as an empty optional
        // has none.
        ASSERT_TRUE(optNumber && optText) << c.what;
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix and lets the message go on after it.
        EXPECT_EQ(optNumber->message.rfind(c.message, 0), 0u)
            << c.what << ": " << optNumber->message;
        EXPECT_EQ(optNumber->message, optText->message) << c.what;
    }
}

// A Unix socket address holds 108 bytes of path on Linux, so the folder name of 120 letters is
// already too long by itself. This second server shares the fixture's LocalApi, while the first
// goes on listening on its own root.
TEST_F(ApiTest, ARootTooDeepForASocketIsRefusedBeforeAnythingBinds) {
    OwnerServer objServer(*local);
    const std::string strRoot = root.dir() + "/" + std::string(120, 'r');
    std::string strError;
    EXPECT_FALSE(objServer.listen(strRoot, strError));
    EXPECT_EQ(strError, "the root's path is too long for its socket " + socketPath(strRoot));
}

// A raw connection to the owner's socket.
int connectTo(const std::string& p_strRoot) {
    const int nFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un stAddr = {};
    stAddr.sun_family = AF_UNIX;
    // snprintf cuts an overlong path to the size of the field and still terminates it.
    snprintf(stAddr.sun_path, sizeof stAddr.sun_path, "%s", socketPath(p_strRoot).c_str());
    // ASSERT macros need a function returning void, so a failed connect is recorded here and the
    // descriptor is returned all the same, for the caller to close.
    EXPECT_EQ(connect(nFd, (sockaddr*)&stAddr, sizeof stAddr), 0);
    return nFd;
}

// Each bad line goes over a connection of its own and must be answered with a reason rather than
// silence. The fixture's client, attached all the while, then shows that the owner still serves
// others.
TEST_F(ApiTest, TheOwnerRefusesRequestsItCannotTakeAndGoesOn) {
    struct Case {
        const char* what;
        std::string line;
        const char* reason;
    };
    // The last two rows go past limits: forty arrays inside each other for the depth, and ten
    // bytes more than kMaxRequest for the length.
    const Case kCases[] = {
        {"not JSON", "{\"op\":\n", "a line that is not JSON"},
        {"no op", "{}\n", "an object with an \"op\""},
        {"no such op", "{\"op\":\"format\"}\n", "no operation \"format\""},
        {"wrong arguments", "{\"op\":\"set\",\"args\":[1]}\n", "do not fit the operation set"},
        {"too deep", std::string(40, '[') + std::string(40, ']') + "\n", "nested too deep"},
        {"too long", std::string(OwnerServer::kMaxRequest + 10, ' ') + "\n", "longer than"},
    };
    for (const Case& c : kCases) {
        const int nFd = connectTo(session.root());
        // With MSG_NOSIGNAL a connection the owner has already closed makes send fail, where
        // SIGPIPE would end the whole test process.
        ASSERT_EQ(send(nFd, c.line.data(), c.line.size(), MSG_NOSIGNAL), (ssize_t)c.line.size());
        LineIo io(nFd, OwnerServer::kMaxAnswer);
        nlohmann::json answer;
        std::string strWhy;
        ASSERT_TRUE(io.read(answer, strWhy)) << c.what << ": " << strWhy;
        EXPECT_NE(answer["error"]["reason"].get<std::string>().find(c.reason), std::string::npos)
            << c.what << ": " << answer;
        close(nFd);
    }
    EXPECT_TRUE(remote.status().ok()) << "the owner still answers";
}

}  // namespace
