// One camera, one owner: later sensorctl processes attach to the one that
// owns the root, the page and the command line share its values, an owner
// killed mid-flush is taken over, and what stands at the socket's path is
// judged before anything connects to it.
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <thread>

#include "AppTest.h"
#include "RawClient.h"

namespace {

using Json = nlohmann::json;

// Runs several real sensorctl processes against one root and checks that they act as one camera.
// The fixture starts serve as the owner, reads its port from the first output line and talks to
// the page's API over HTTP, while other runs attach through the Unix socket in the root. Tests
// compare what the command line, the page and the event stream see, then stop the owner and read
// the values back from flash in a fresh process. Others kill or freeze the owner, fill its client
// places, or put something else at the socket's path. startServe() must succeed before the page
// helpers are used, and stopServe() ends their use.
std::string readFile(const std::string& p_strPath) {
    std::ifstream in(p_strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AppOwnerTest : public AppTest {
  protected:
    // SIGKILL ends the owner even when a failed test left it stuck. After a test that stopped it
    // already, or never started it, this does nothing.
    void TearDown() override { stopServe(SIGKILL); }

    // `serve` on a free port owns the root; the page's API is reached through `page`.
    void startServe() {
        // Port 0 lets the system pick a free port, so the real one has to be read from the printed
        // address.
        m_stServe = startApp({"--root", root(), "--clock", "12:00", "serve", "--port", "0"});
        std::string strRest;
        const std::string strUrl = firstLine(m_stServe, strRest);
        // 17 is the length of the expected prefix, and the port begins right after it. An ASSERT
        // returns from this function alone, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(strUrl.compare(0, 17, "http://127.0.0.1:"), 0) << strUrl;
        // stoi stops at the first character that is not a digit, so a slash or line end after the
        // port does no harm.
        pagePort = std::stoi(strUrl.substr(17));
        page = std::make_unique<httplib::Client>("127.0.0.1", pagePort);
    }
    AppResult stopServe(int p_nSignal) {
        if (m_stServe.pid < 0) return {};
        kill(m_stServe.pid, p_nSignal);
        AppResult stResult = finishApp(m_stServe);
        // Forgetting the pid keeps TearDown() from signalling a process that has already been
        // collected, whose number the system may have given to another.
        m_stServe = AppProcess();
        page.reset();
        return stResult;
    }
    int servePid() const { return m_stServe.pid; }

    Json pageValue(const std::string& p_strKey) {
        httplib::Result res = page->Get(("/api/params?keys=" + p_strKey).c_str());
        // A failed request gives a null Json, which equals no number, so the caller's comparison
        // fails and reports it.
        if (!res || res->status != 200) return Json();
        return Json::parse(res->body)["params"][0]["value"];
    }
    int pagePost(const std::string& p_strPath, const Json& p_body) {
        httplib::Result res = page->Post(p_strPath.c_str(), p_body.dump(), "application/json");
        // -1 stands for no HTTP answer at all, as distinct from a status that refuses the request.
        return res ? res->status : -1;
    }
    Json pageLog(uint64_t p_nAfter) {
        httplib::Result res = page->Get(("/api/isp-log?after=" + std::to_string(p_nAfter)).c_str());
        return res && res->status == 200 ? Json::parse(res->body) : Json();
    }
    // The value the camera starts with from flash, in a process of its own.
    std::string flashed(const std::string& p_strKey) { return commands({"get " + p_strKey}).out; }

    std::unique_ptr<httplib::Client> page;
    int pagePort = -1;

  private:
    AppProcess m_stServe;
};

TEST_F(AppOwnerTest, ACommandLineSetAndFlushReachTheServingOwner) {
    ASSERT_NO_FATAL_FAILURE(startServe());
    AppResult cli = commands({"set brightness=12", "flush", "status"});
    ASSERT_EQ(cli.status, 0) << cli;
    // 31 characters cover both lines: 14 for brightness=12 and 17 for scheme 0 written, line ends
    // included. The rest is the output of status.
    EXPECT_EQ(cli.out.substr(0, 31), "brightness=12\nscheme 0 written\n") << cli;
    // The pid proves that the command line attached to the running serve instead of becoming an
    // owner itself.
    EXPECT_NE(cli.out.find("owner: process " + std::to_string(servePid()) + " (sensorctl serve)"),
              std::string::npos)
        << cli;
    EXPECT_EQ(pageValue("brightness"), 12) << "the page's API shows the command line's value";

    // A later change from the page writes its own key and leaves the command line's alone.
    ASSERT_EQ(pagePost("/api/params", {{"pairs", {{{"key", "contrast"}, {"value", 60}}}}}), 200);
    ASSERT_EQ(pagePost("/api/flush", Json::object()), 200);
    EXPECT_EQ(pageValue("brightness"), 12);
    // The owner has to be gone before flashed() runs; otherwise that process would attach and show
    // the owner's cache, not the flash.
    EXPECT_EQ(stopServe(SIGTERM).status, 0);
    EXPECT_EQ(flashed("brightness contrast"), "brightness=12\ncontrast=60\n");
}

// The data of the first event named p_strEvent in a stream's text, or null.
Json eventData(const std::string& p_strText, const std::string& p_strEvent) {
    // The name is matched together with its line end and the data field, so an event whose name
    // merely begins with p_strEvent is not taken.
    const size_t nAt = p_strText.find("event: " + p_strEvent + "\ndata: ");
    if (nAt == std::string::npos) return Json();
    const size_t nData = p_strText.find("data: ", nAt) + 6;
    // The last argument turns exceptions off: data that is not valid JSON gives a discarded value,
    // which fails the is_object() check instead of throwing.
    return Json::parse(p_strText.substr(nData, p_strText.find('\n', nData) - nData), nullptr,
                       false);
}

TEST_F(AppOwnerTest, ACommandLineSetAndFlushArePushedToAnOpenEventStream) {
    ASSERT_NO_FATAL_FAILURE(startServe());
    // An event stream stays open, so it is read piece by piece from a raw connection instead of
    // through a client that waits for the whole response.
    RawClient stream(pagePort);
    ASSERT_TRUE(stream.send("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // Once retry: has arrived the stream is being served, so the command started next cannot get
    // ahead of the subscription.
    ASSERT_TRUE(stream.readUntil("retry:")) << stream.text();

    using Clock = std::chrono::steady_clock;
    const auto tStart = Clock::now();
    AppProcess cli = startApp({"--root", root(), "-c", "set brightness=12", "-c", "flush"});
    const bool bValues = stream.readUntil("event: values");
    const auto tValues = Clock::now();
    const bool bFlush = stream.readUntil("event: flush") && stream.readUntil("}\n\n");
    const auto tFlush = Clock::now();
    // The command is collected before the checks, so a missing event does not leave its process
    // behind.
    AppResult attached = finishApp(cli);
    ASSERT_EQ(attached.status, 0) << attached;
    ASSERT_TRUE(bValues && bFlush) << stream.text();
    // From starting the command line, its own start and attach included.
    auto ms = [&](Clock::time_point p_t) {
        return std::chrono::duration<double, std::milli>(p_t - tStart).count();
    };
    // The times are printed for information; no limit is asserted on them.
    printf("event stream: values after %.1f ms, flush after %.1f ms of starting the command\n",
           ms(tValues), ms(tFlush));

    const Json values = eventData(stream.text(), "values");
    ASSERT_TRUE(values.is_object()) << stream.text();
    EXPECT_EQ(values["kept"], true);
    // One parameter in the event means that just the changed key is pushed, not the whole set.
    ASSERT_EQ(values["params"].size(), 1u) << values;
    EXPECT_EQ(values["params"][0]["name"], "brightness");
    EXPECT_EQ(values["params"][0]["value"], 12);
    EXPECT_EQ(eventData(stream.text(), "flush"), (Json{{"scheme", 0}, {"factory", false}}));
    // The values event has to come before the flush event, in the order the commands were given.
    EXPECT_LT(stream.text().find("event: values"), stream.text().find("event: flush"));
    EXPECT_EQ(pageValue("brightness"), 12);
}

TEST_F(AppOwnerTest, AnAttachedClientGetsTheOwnersErrorsAndExitStatuses) {
    ASSERT_NO_FATAL_FAILURE(startServe());
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // Status 2 goes with a line that is malformed, unknown or does not apply here; status 1 with a
    // well-formed request that is refused. So brightness=999 gives 1, while brightness without a
    // value gives 2.
    const Case kCases[] = {
        {{"-c", "set brightnes=70"}, 1, "set: unknown key \"brightnes\" (nearest: brightness"},
        {{"-c", "set brightness=999"}, 1, "set: brightness: 999 is out of range 0..100"},
        {{"-c", "set brightness"}, 2, "is not KEY=VALUE"},
        {{"-c", "scheme 99"}, 1, "99 is out of range 0..4"},
        {{"-c", "frobnicate"}, 2, "unknown command \"frobnicate\""},
        {{"--clock", "09:00", "-c", "status"}, 2, "apply only to the process that starts"},
        {{"serve", "--port", "0"}, 1, "only the owner serves it"},
    };
    for (const Case& c : kCases) {
        AppResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args.back() << "\n" << r;
        // Errors belong on standard error alone, so that a script reading the output never takes
        // one for a value.
        EXPECT_EQ(r.out, "") << c.args.back();
    }
    EXPECT_EQ(pageValue("brightness"), 50) << "no refused line changed a value";
}

// A second sensorctl runs export, import and diff in the owner over the typed
// API, reading and writing the files itself: its output, errors and exit
// statuses are those of a process that owns an equal camera.
TEST_F(AppOwnerTest, PresetsFromAnAttachedClientAreTheOwnersBytesAndStatuses) {
    const std::string strSolo = base() + "/solo";
    auto solo = [&](std::vector<std::string> p_vecArgs) {
        // The clock is the one startServe() uses, so both cameras run at the same time of day and
        // their output can be compared byte for byte.
        p_vecArgs.insert(p_vecArgs.begin(), {"--root", strSolo, "--clock", "12:00"});
        return runApp(p_vecArgs);
    };
    ASSERT_EQ(0, solo({"status"}).status);
    ASSERT_NO_FATAL_FAILURE(startServe());
    AppResult stExport = solo({"export"});
    ASSERT_EQ(0, stExport.status) << stExport;
    Json jPreset = Json::parse(stExport.out);
    // The first value of scheme 0 is brightness, as the last check of this test shows; 70 differs
    // from the 50 it starts with, so the import has something to change.
    jPreset["schemes"][0]["values"][0]["value"] = 70;
    const std::string strGood = base() + "/good.json", strBad = base() + "/bad.json";
    std::ofstream(strGood) << jPreset.dump(2);
    std::string strTwice = jPreset.dump();
    // Scheme 0's brightness given twice.
    const size_t nAt = strTwice.find("{\"id\":34,", strTwice.find("\"schemes\""));
    // Copies the entry from its opening to its closing brace, adds a comma and inserts the copy
    // before the original. This relies on the compact dump(), which writes no blanks, and on the
    // entry holding no nested braces. The search starts at schemes to pass over the same id
    // earlier in the text.
    strTwice.insert(nAt, strTwice.substr(nAt, strTwice.find('}', nAt) + 1 - nAt) + ",");
    std::ofstream(strBad) << strTwice;
    const std::string strOut = base() + "/out.json";
    // The order matters. After the dry run and the refused import the camera is still unchanged,
    // so the first diff against the good file returns 1. After the real import the same diff
    // returns 0, and the diff against factory returns 1.
    const struct {
        std::vector<std::string> args;
        int status;
    } kSteps[] = {
        {{"export"}, 0},        {{"import", strGood, "--dry-run"}, 0},  {{"import", strBad}, 1},
        {{"diff", strGood}, 1}, {{"import", base() + "/none.json"}, 1}, {{"import", strGood}, 0},
        {{"diff", strGood}, 0}, {{"diff", "factory", "--all"}, 1},      {{"export", strOut}, 0},
    };
    for (const auto& stStep : kSteps) {
        const std::string strStep =
            stStep.args[0] + (stStep.args.size() > 1 ? " " + stStep.args[1] : "");
        const AppResult stOwner = solo(stStep.args);
        // Both runs export to the same path, so the solo file is read before the attached run
        // overwrites it. Until the final step the file does not exist and both reads give an empty
        // string.
        const std::string strOwnerFile = readFile(strOut);
        const AppResult stAttached = run(stStep.args);
        EXPECT_EQ(stStep.status, stOwner.status) << strStep << "\n" << stOwner;
        EXPECT_EQ(stOwner.status, stAttached.status) << strStep << "\n" << stAttached;
        EXPECT_EQ(stOwner.out, stAttached.out) << strStep;
        EXPECT_EQ(stOwner.err, stAttached.err) << strStep;
        EXPECT_EQ(strOwnerFile, readFile(strOut)) << strStep;
    }
    EXPECT_EQ(pageValue("brightness"), 70) << "the import ran in the serving owner";
}

TEST_F(AppOwnerTest, AScriptAShellAndThePageInterleavedLoseNoChange) {
    ASSERT_NO_FATAL_FAILURE(startServe());
    const int kRounds = 30;
    std::string strScript, strShell;
    // Each writer has a key of its own and counts from 1 to 30, so a final value other than 30
    // means that a change was lost or applied out of order.
    for (int i = 1; i <= kRounds; ++i) {
        strScript += "set brightness=" + std::to_string(i) + "\n";
        strShell += "set saturation=" + std::to_string(i) + "\nflush\n";
    }
    // Taken before the writers start, so that the later read of the log leaves out what the owner
    // sent to the ISP while starting.
    const uint64_t nIspMark = pageLog(0)["next"];
    AppProcess script = startApp({"--root", root(), "-f", "-"}, strScript);
    AppProcess shell = startApp({"--root", root(), "-i"}, strShell);
    int nPageFailures = 0;
    // Failures are counted rather than asserted, so that the two processes are still collected
    // below.
    for (int i = 1; i <= kRounds; ++i)
        nPageFailures +=
            pagePost("/api/params", {{"pairs", {{{"key", "contrast"}, {"value", i}}}}}) != 200;
    AppResult scripted = finishApp(script), shelled = finishApp(shell);
    ASSERT_EQ(scripted.status, 0) << scripted;
    ASSERT_EQ(shelled.status, 0) << shelled;
    EXPECT_EQ(nPageFailures, 0);
    for (const char* szKey : {"brightness", "saturation", "contrast"})
        EXPECT_EQ(pageValue(szKey), kRounds) << szKey << " in the owner's cache";
    // The last value each key got on the ISP, from the owner's log since the start.
    const Json isp = pageLog(nIspMark);
    for (const char* szKey : {"brightness", "saturation", "contrast"}) {
        std::string strLast;
        // Entries are read in log order and each match overwrites the one before, so the last SET
        // of the key remains. From SET 34 brightness 30 the text after the last blank is 30. The
        // blanks around the key keep it from matching part of a longer name.
        for (const Json& line : isp["entries"]) {
            const std::string strLine = line.get<std::string>();
            if (strLine.compare(0, 4, "SET ") == 0 &&
                strLine.find(std::string(" ") + szKey + " ") != std::string::npos)
                strLast = strLine.substr(strLine.rfind(' ') + 1);
        }
        EXPECT_EQ(strLast, std::to_string(kRounds)) << szKey << " on the ISP";
    }
    // The shell's own last flush may have come before the final changes of the script and the
    // page, so one more is needed before the flash is compared.
    ASSERT_EQ(commands({"flush"}).status, 0);
    EXPECT_EQ(stopServe(SIGTERM).status, 0);
    const std::string strLast = std::to_string(kRounds);
    EXPECT_EQ(flashed("brightness saturation contrast"),
              "brightness=" + strLast + "\nsaturation=" + strLast + "\ncontrast=" + strLast + "\n");
}

// The scheme files other than the one being flushed, byte for byte.
std::map<std::string, std::string> otherSchemeFiles(const std::string& p_strRoot) {
    std::map<std::string, std::string> mapFiles;
    // Scheme 0 is left out because it is the one being flushed. A file that cannot be opened is
    // recorded as an empty string, so one that vanishes later shows up as a difference.
    for (int i = 1; i < 4; ++i) {
        const std::string strPath =
            p_strRoot + "/mnt/mtd/code/config_file/sensor" + std::to_string(i) + ".cfg";
        std::ifstream in(strPath, std::ios::binary);
        mapFiles[strPath] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return mapFiles;
}

TEST_F(AppOwnerTest, AnOwnerKilledDuringAttachedFlushesIsTakenOverWithNoFileTorn) {
    // Puts a known value, 1, into the flash as the starting point for nBefore, and lays out the
    // files that the snapshot below reads.
    ASSERT_EQ(commands({"set brightness=1", "flush"}).status, 0);
    const auto mapOthers = otherSchemeFiles(root());
    // The fixed seed gives the same sequence of delays on each run, though where a kill lands
    // still depends on scheduling.
    std::mt19937 objRandom(19);
    int nBefore = 1, nValue = 0;
    const int kRounds = 5, kFlushes = 40;  // 200 attached flushes in all
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        ASSERT_NO_FATAL_FAILURE(startServe());
        std::string strScript;
        // The values run from 2 to 100 and then start again at 2, so they stay in brightness's
        // range, never equal the starting 1, and differ from one flush to the next.
        for (int i = 0; i < kFlushes; ++i)
            strScript += "set brightness=" + std::to_string(2 + (nValue + i) % 99) + "\nflush\n";
        AppProcess client = startApp({"--root", root(), "-f", "-"}, strScript);
        // A delay of 0 to 149 ms moves the kill around: it may come before the client attaches,
        // between flushes or in the middle of one.
        std::this_thread::sleep_for(std::chrono::milliseconds(objRandom() % 150));
        stopServe(SIGKILL);
        // The client's exit status is not checked, because it may have lost its owner halfway. Its
        // output tells how many flushes were reported as done.
        AppResult attached = finishApp(client);
        // The flushes the client saw done: the flash holds the last of them or the next.
        static const std::regex kWritten("scheme 0 written\n");
        const auto nDone =
            std::distance(std::sregex_iterator(attached.out.begin(), attached.out.end(), kWritten),
                          std::sregex_iterator());
        auto valueOf = [&](long p_nFlush) { return std::to_string(2 + (nValue + p_nFlush) % 99); };
        // With three flushes reported in round 0, the flash holds the third value, 4, or the
        // fourth, 5, whose write may have finished before its report got out. With none reported,
        // the value found after the round before still counts as the old one.
        const std::string strBefore = nDone ? valueOf(nDone - 1) : std::to_string(nBefore);
        const std::string strAfter = valueOf(nDone);
        // Moves on by the whole script however much of it ran, so round 1 starts at 42. valueOf
        // reads nValue by reference, so this has to stay below its uses.
        nValue += kFlushes;

        // With the owner killed, this process has to take over the root by itself, and what it
        // prints comes from the flash.
        AppResult next = commands({"get brightness"});
        ASSERT_EQ(next.status, 0) << "round " << nRound << ": the next sensorctl took over\n"
                                  << next;
        EXPECT_TRUE(next.out == "brightness=" + strBefore + "\n" ||
                    next.out == "brightness=" + strAfter + "\n")
            << "round " << nRound << ": flash holds " << next.out << " not " << strBefore << " or "
            << strAfter << "\n"
            << attached;
        // Skips the 11 characters of brightness= and keeps the value really found as the next
        // round's old value.
        nBefore = std::stoi(next.out.substr(11));
        EXPECT_EQ(otherSchemeFiles(root()), mapOthers) << "round " << nRound;
    }
}

// A bare client of the owner's socket; p_strFirst, when given, is its first request.
int attachRaw(const std::string& p_strPath, const std::string& p_strFirst) {
    // SOCK_CLOEXEC keeps sensorctl processes started later from inheriting the descriptor, which
    // would hold the connection open after the test closes it.
    const int nFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un stAddr = {};
    stAddr.sun_family = AF_UNIX;
    snprintf(stAddr.sun_path, sizeof stAddr.sun_path, "%s", p_strPath.c_str());
    if (connect(nFd, (sockaddr*)&stAddr, sizeof stAddr) != 0) {
        close(nFd);
        return -1;
    }
    // MSG_NOSIGNAL turns a peer that has already closed into an error return; otherwise SIGPIPE
    // would end the test program.
    if (!p_strFirst.empty() && send(nFd, p_strFirst.data(), p_strFirst.size(), MSG_NOSIGNAL) < 0) {
    }
    return nFd;
}

// Waits up to p_nSeconds for the peer to close; what it sent meanwhile goes to p_strText.
bool closedWithin(int p_nFd, int p_nSeconds, std::string& p_strText) {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(p_nSeconds);
    char achBuffer[4096];
    while (std::chrono::steady_clock::now() < tEnd) {
        pollfd stPoll = {p_nFd, POLLIN, 0};
        // Waiting 100 ms at a time lets the loop look at the deadline even when the peer stays
        // silent.
        if (poll(&stPoll, 1, 100) <= 0) continue;
        const ssize_t nRead = recv(p_nFd, achBuffer, sizeof achBuffer, 0);
        // Zero is an orderly close and a negative result a broken connection; both count as
        // closed.
        if (nRead <= 0) return true;
        p_strText.append(achBuffer, (size_t)nRead);
    }
    return false;
}

// A hung owner is given up within the deadline, named; a client that
// never asks anything loses its place; a full owner's reason reaches the next.
TEST_F(AppOwnerTest, AttachingHasDeadlinesAndTheOwnersReasons) {
    ASSERT_NO_FATAL_FAILURE(startServe());
    const std::string strSocket = file(".sensorctl.sock");
    const pid_t nOwner = servePid();

    // A stopped process stays alive and keeps its listening socket, so the kernel can still accept
    // a connection that nobody answers.
    kill(nOwner, SIGSTOP);
    const auto tStart = std::chrono::steady_clock::now();
    AppResult stopped = run({"--root", root(), "get", "brightness"});
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    // The owner is woken before the checks, because everything after this needs it running again.
    kill(nOwner, SIGCONT);
    EXPECT_EQ(stopped.status, 1) << stopped;
    EXPECT_NE(stopped.err.find("process " + std::to_string(nOwner)), std::string::npos) << stopped;
    EXPECT_NE(stopped.err.find("no sign of life"), std::string::npos) << stopped;
    EXPECT_LT(dSeconds, 15.0) << stopped;
    // A command longer than the deadline is kept alive by the owner's signs of life.
    AppResult waited = run({"--root", root(), "-c", "wait 7"});
    EXPECT_EQ(waited.status, 0) << waited;

    // Connects and sends nothing, which is what the owner's limit on silent clients is about. The
    // owner is expected to say why before it closes.
    const int nSilent = attachRaw(strSocket, "");
    ASSERT_GE(nSilent, 0);
    std::string strSaid;
    EXPECT_TRUE(closedWithin(nSilent, 15, strSaid)) << "a connection that never asks stays";
    EXPECT_NE(strSaid.find("no request came"), std::string::npos) << strSaid;
    close(nSilent);

    // Each asks once and then waits, as a shell at its prompt does: they keep their places.
    std::vector<int> vecHeld;
    // 32 held connections fill the owner's places, so the next client is refused.
    for (int i = 0; i < 32; ++i) {
        vecHeld.push_back(attachRaw(strSocket, "{\"op\":\"root\",\"args\":[]}\n"));
        ASSERT_GE(vecHeld.back(), 0);
    }
    // Gives the owner time to take in all 32 before another client asks for a place.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    AppResult full = run({"--root", root(), "get", "brightness"});
    EXPECT_EQ(full.status, 1) << full;
    EXPECT_NE(full.err.find("too many clients attached"), std::string::npos) << full;
    std::string strHeld;
    EXPECT_FALSE(closedWithin(vecHeld.front(), 6, strHeld)) << strHeld;
    // Closing the held connections frees their places, and the next command is expected to get in
    // straight away.
    for (int nFd : vecHeld) close(nFd);
    EXPECT_EQ(run({"--root", root(), "get", "brightness"}).status, 0);
}

// A Unix socket at the path that nobody listens on any more.
void leaveSocket(const std::string& p_strPath) {
    const int nFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un stAddr = {};
    stAddr.sun_family = AF_UNIX;
    snprintf(stAddr.sun_path, sizeof stAddr.sun_path, "%s", p_strPath.c_str());
    // bind() creates the file at the path and fails if something is already there, so callers
    // unlink the path first.
    ASSERT_EQ(bind(nFd, (sockaddr*)&stAddr, sizeof stAddr), 0) << p_strPath;
    // Closing does not remove the file, so a socket with no listener stays behind, as after an
    // owner that was killed.
    close(nFd);
}

TEST_F(AppOwnerTest, WhatStandsAtTheSocketPathIsJudgedNeverConnectedToBlindly) {
    ASSERT_EQ(commands({"status"}).status, 0);
    const std::string strSocket = file(".sensorctl.sock");
    // The status is the one expected with no owner running: 0 where the path is cleared and the
    // command goes on, 1 where it is refused.
    struct Case {
        const char* what;
        std::function<void()> place;
        int status;
        const char* err;
    };
    const Case kCases[] = {
        {"a dead owner's socket", [&] { leaveSocket(strSocket); }, 0,
         "removed the socket of an owner that ended"},
        {"a regular file", [&] { std::ofstream(strSocket) << "not a socket\n"; }, 1,
         "is not a socket; it is left alone"},
        {"another user's socket",
         [&] {
             leaveSocket(strSocket);
             ASSERT_EQ(chown(strSocket.c_str(), 65534, 65534), 0);
         },
         1, "belongs to another user (uid 65534)"},
    };
    for (const Case& c : kCases) {
        // Giving a file to another user takes root, so without it this case is passed over.
        if (std::string(c.what) == "another user's socket" && geteuid() != 0) continue;
        unlink(strSocket.c_str());
        c.place();
        AppResult r = commands({"get brightness"});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r;
        // With the lock held by a live owner, the attaching side judges the path the same way.
        if (c.status == 0) continue;
        // The path is emptied so that serve can start and make its own socket there.
        unlink(strSocket.c_str());
        ASSERT_NO_FATAL_FAILURE(startServe());
        // Taking away the socket's name does not stop serve, which still owns the root while the
        // case's object takes its place at the path.
        unlink(strSocket.c_str());
        c.place();
        AppResult attached = commands({"get brightness"});
        EXPECT_EQ(attached.status, 1) << c.what << " while serve runs\n" << attached;
        EXPECT_NE(attached.err.find(c.err), std::string::npos) << c.what << "\n" << attached;
        // The owner has to end before the next case: startServe() overwrites m_stServe, and a
        // process still running there would be lost.
        stopServe(SIGTERM);
    }
}

}  // namespace
