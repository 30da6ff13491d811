// start and stop: a camera that stays on between one-shot commands, as a
// driver keeps its values, and ends with nothing of it left in the root.
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "AppTest.h"

namespace {

namespace fs = std::filesystem;

// Checks that a camera started in the background keeps its values between separate runs of the
// program, and that stop leaves nothing of it behind. Each run() is one command; what lasts
// between them is the owner process and the device root. The lock file in the root names the
// owner's pid, which ownerPid() reads both to check the state and to clean up. A test starts the
// owner, works with it through further runs and stops it, and TearDown kills one that is left.
class AppBackgroundTest : public AppTest {
  protected:
    // An owner a failed test left behind must not outlive it.
    void TearDown() override {
        // Only a positive pid may be signalled: kill with 0 would hit the test's own process
        // group.
        const int nPid = ownerPid();
        if (nPid > 0) kill(nPid, SIGKILL);
    }
    int ownerPid() const {
        std::ifstream in(file(".sensorctl.lock"));
        int nPid = 0;
        // A lock that is missing, empty or does not start with a number gives 0, which the tests
        // read as no owner.
        return in >> nPid ? nPid : 0;
    }
};

TEST_F(AppBackgroundTest, ValuesSetInOneProcessAreReadInTheNextUntilStop) {
    AppResult start = run({"start"});
    ASSERT_EQ(start.status, 0) << start;
    const int nOwner = ownerPid();
    ASSERT_GT(nOwner, 0) << start;
    EXPECT_NE(start.err.find("process " + std::to_string(nOwner)), std::string::npos) << start;

    AppResult set = run({"set", "brightness=70"});
    ASSERT_EQ(set.status, 0) << set;
    EXPECT_EQ(set.err.find("lost"), std::string::npos)
        << "an attached client loses nothing: " << set;
    AppResult get = run({"get", "brightness"});
    EXPECT_EQ(get.out, "brightness=70\n") << get;
    AppResult status = run({"status"});
    EXPECT_NE(status.out.find("owner: process " + std::to_string(nOwner) + " (sensorctl start)"),
              std::string::npos)
        << status;

    // The brightness of 70 was never flushed, so stop has to warn about it.
    AppResult stop = run({"stop"});
    ASSERT_EQ(stop.status, 0) << stop;
    EXPECT_NE(stop.err.find("scheme 0 has unsaved changes"), std::string::npos) << stop;
    EXPECT_EQ(ownerPid(), 0) << "the lock names no process";
    EXPECT_FALSE(fs::exists(file(".sensorctl.sock")));
    // A process that has ended but is not reaped keeps its folder in /proc, while its exe link no
    // longer resolves. The error_code form returns false where the other would throw.
    std::error_code ec;
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(nOwner) + "/exe", ec)) << "the owner is gone";
    AppResult after = run({"get", "brightness"});
    EXPECT_EQ(after.out, "brightness=50\n") << "the unsaved value went with the owner: " << after;
}

TEST_F(AppBackgroundTest, StartAndStopRefuseWhatTheyCannotDo) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // A single status run first, which leaves no owner, so the stop below is refused for want of a
    // running camera.
    ASSERT_EQ(run({"status"}).status, 0);
    for (const Case& c : {Case{{"stop"}, 1, "no camera runs on"},
                          Case{{"start", "--port", "0"}, 2, "unexpected \"--port\""},
                          Case{{"stop", "now"}, 2, "takes no arguments"}}) {
        AppResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r;
    }
    ASSERT_EQ(run({"start"}).status, 0);
    AppResult again = run({"start"});
    EXPECT_EQ(again.status, 1) << again;
    EXPECT_NE(again.err.find("owns " + root() + " already"), std::string::npos) << again;
    EXPECT_EQ(run({"stop"}).status, 0);
}

TEST_F(AppBackgroundTest, StartServeServesThePageUntilStop) {
    AppResult start = run({"start", "--serve", "--port", "0"});
    ASSERT_EQ(start.status, 0) << start;
    // Port 0 lets the system choose, so the real port is read from the printed address. Its fixed
    // part is 17 characters long, and the check makes sure of it before the number after it is
    // parsed.
    ASSERT_EQ(start.out.compare(0, 17, "http://127.0.0.1:"), 0) << start;
    httplib::Client page("127.0.0.1", std::stoi(start.out.substr(17)));
    // Set by another process but read through the page, so 61 can only appear if both reach the
    // same owner.
    ASSERT_EQ(run({"set", "contrast=61"}).status, 0);
    httplib::Result res = page.Get("/api/params?keys=contrast");
    // The result is empty when no answer came, so this must hold before the body is read.
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("61"), std::string::npos) << res->body;

    AppResult stop = run({"stop"});
    EXPECT_EQ(stop.status, 0) << stop;
    EXPECT_FALSE(page.Get("/api/params?keys=contrast")) << "the page went with the owner";
}

// The bad port must come back as start's own status and message, with no owner left in the lock.
TEST_F(AppBackgroundTest, AServeOptionTheOwnerRefusesIsReportedByStart) {
    AppResult start = run({"start", "--serve", "--port", "x"});
    EXPECT_EQ(start.status, 2) << start;
    EXPECT_NE(start.err.find("--port"), std::string::npos) << start;
    EXPECT_EQ(ownerPid(), 0);
}

}  // namespace
