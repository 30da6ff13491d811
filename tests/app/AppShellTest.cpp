// The shell as a person uses it, in a terminal that tmux provides: Tab
// completes a partial key name, the up arrow brings the last line back.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "AppTest.h"

namespace {

// Drives the interactive shell, and bash with the completion script, by sending keys to a tmux
// session and reading the text on its screen. Each test starts a program in the session, sends
// keys, and polls until the expected text appears, because the program reacts in its own time.
// Expected texts often span a line end and the next prompt, which tells a new line from an older
// one with the same words. TearDown() kills the tmux server, so a shell left open by a failed test
// ends too.
class AppShellTest : public AppTest {
  protected:
    void SetUp() override {
        // Skipping here leaves m_strSocket empty, so TearDown() has no server to kill, and the
        // test body does not run.
        if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        // The pid in the name gives this test process a tmux server of its own, apart from the
        // user's sessions and from tests run in parallel.
        m_strSocket = "sensorctl-test-" + std::to_string(getpid());
    }
    void TearDown() override {
        if (!m_strSocket.empty()) tmux("kill-server 2>/dev/null");
    }
    int tmux(const std::string& p_strArgs) {
        // The shell strips the single quotes, so tmux gets quoted text as one argument to type,
        // while Tab, Enter or C-c outside them are key names.
        return system(("tmux -L " + m_strSocket + " " + p_strArgs).c_str());
    }
    std::string screen() {
        std::string strOut;
        FILE* pPipe = popen(("tmux -L " + m_strSocket + " capture-pane -p -t t").c_str(), "r");
        char szBuf[4096];
        size_t n;
        while (pPipe && (n = fread(szBuf, 1, sizeof szBuf, pPipe)) > 0) strOut.append(szBuf, n);
        if (pPipe) pclose(pPipe);
        return strOut;
    }
    // Waits up to 20 s for the screen to show the text.
    bool shows(const std::string& p_strText) {
        for (int i = 0; i < 200; ++i) {
            if (screen().find(p_strText) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The shell on the test's root, at its prompt (tmux drops trailing blanks).
    bool startShell() {
        return tmux("new-session -d -s t -x 160 -y 40 '" SENSORCTL_BIN " --root " + root() +
                    " -i'") == 0 &&
               shows("sensor>");
    }
    // Waits up to 10 s for the program in the terminal to end.
    bool ended() {
        for (int i = 0; i < 100; ++i) {
            // The session goes away when its program ends, and has-session then returns a nonzero
            // status.
            if (tmux("has-session -t t 2>/dev/null") != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string m_strSocket;
};

TEST_F(AppShellTest, TabCompletesAKeyAndUpBringsBackTheLastLine) {
    ASSERT_TRUE(startShell()) << screen();
    tmux("send-keys -t t 'get bright' Tab");
    ASSERT_TRUE(shows("sensor> get brightness")) << screen();
    tmux("send-keys -t t Enter");
    ASSERT_TRUE(shows("brightness=50")) << screen();
    tmux("send-keys -t t 'set mirror=bo' Tab");
    ASSERT_TRUE(shows("sensor> set mirror=both")) << "a choice's name completes too:\n" << screen();
    // Clears the set line, which was typed just to try completion and must not run.
    tmux("send-keys -t t C-u");
    tmux("send-keys -t t Up");
    // The text has to stand right below the printed value, so the get typed earlier above it does
    // not count as the recalled line.
    ASSERT_TRUE(shows("brightness=50\nsensor> get brightness")) << screen();
    tmux("send-keys -t t C-u");
    // Following the log, the person sees the sensor thread's switch back to scheme 0.
    for (const char* szLine : {"mode fixed", "scheme 1", "set brightness=40", "isp-log --clear",
                               "mode auto", "isp-log --follow"})
        tmux(std::string("send-keys -t t '") + szLine + "' Enter");
    ASSERT_TRUE(shows("SET 34 brightness 50")) << screen();
    tmux("send-keys -t t Enter");
    // The terminal echoes that Enter as a blank line before the prompt.
    ASSERT_TRUE(shows("SET 34 brightness 50\n\nsensor>")) << "Enter ends the follow:\n" << screen();
    // The change to scheme 1 was never flushed, so quit asks first and y answers it.
    tmux("send-keys -t t 'quit' Enter 'y' Enter");
    EXPECT_TRUE(ended()) << "quit, and y to its question, ends the shell";
    AppResult r = run({"-c", "status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(system(("grep -q 'brightness' " + file(".sensorctl_history")).c_str()), 0)
        << "the history is kept in the device root";
}

TEST_F(AppShellTest, CtrlCClearsTheLineAndEndsAFollowButNotTheShell) {
    ASSERT_TRUE(startShell()) << screen();
    tmux("send-keys -t t 'set brightness=77' C-c");
    tmux("send-keys -t t 'get brightness' Enter");
    ASSERT_TRUE(shows("brightness=50")) << "the line typed before Ctrl-C was dropped:\n"
                                        << screen();
    tmux("send-keys -t t 'isp-log --clear' Enter 'isp-log --follow' Enter");
    // Waits until the follow is running; a Ctrl-C sent too early would reach the prompt instead
    // and prove nothing.
    ASSERT_TRUE(shows("Ctrl-C stops following")) << screen();
    tmux("send-keys -t t C-c");
    tmux("send-keys -t t 'set contrast=33' Enter");
    ASSERT_TRUE(shows("contrast=33")) << "the shell runs on after the follow:\n" << screen();
    tmux("send-keys -t t 'quit' Enter 'y' Enter");
    EXPECT_TRUE(ended()) << "quit, and y to its question, ends the shell";
}

TEST_F(AppShellTest, CtrlCAtTheListingQuestionLosesNoLaterInput) {
    ASSERT_TRUE(startShell()) << screen();
    tmux("send-keys -t t 'get ' Tab Tab");
    ASSERT_TRUE(shows("possibilities? (y or n)")) << screen();
    // Ctrl-C dismisses the question but leaves the typed get in place, so the word sent next
    // completes the command.
    tmux("send-keys -t t C-c");
    tmux("send-keys -t t 'brightness' Enter");
    ASSERT_TRUE(shows("brightness=50")) << "the line typed after Ctrl-C ran:\n" << screen();
    tmux("send-keys -t t Up");
    ASSERT_TRUE(shows("brightness=50\nsensor> get brightness")) << "and is in the history:\n"
                                                                << screen();
    // C-u drops the recalled line. Nothing was changed in this session, so quit ends without
    // asking.
    tmux("send-keys -t t C-u 'quit' Enter");
    EXPECT_TRUE(ended());
}

TEST_F(AppShellTest, LeavingWithUnsavedChangesAsksFirst) {
    ASSERT_TRUE(startShell()) << screen();
    tmux("send-keys -t t 'set brightness=61' Enter 'quit' Enter");
    ASSERT_TRUE(shows("scheme 0 has unsaved changes (flush writes them); leave anyway? [y/N]"))
        << screen();
    tmux("send-keys -t t 'n' Enter 'get brightness' Enter");
    ASSERT_TRUE(shows("brightness=61")) << "n keeps the shell open:\n" << screen();
    tmux("send-keys -t t C-d");
    bool bAsked = false;
    for (int i = 0; i < 200 && !bAsked; ++i) {
        // The earlier question is still on the screen, so the search for a second one starts at
        // the prompt below brightness=61. Until that prompt shows, the inner find gives npos and
        // the outer one finds nothing. Both look at the same capture.
        const std::string strScreen = screen();
        bAsked = strScreen.find("leave anyway", strScreen.find("brightness=61\nsensor>")) !=
                 std::string::npos;
        if (!bAsked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(bAsked) << "Ctrl-D asks too:\n" << screen();
    tmux("send-keys -t t 'y' Enter");
    EXPECT_TRUE(ended()) << "y leaves";
}

TEST_F(AppShellTest, BashCompletesKeyAndChoiceNamesThroughSensorctl) {
    ASSERT_EQ(run({"status"}).status, 0);  // a root laid out: its style has the keys
    const std::string strBin = base() + "/bin";
    // The link lets the command be typed as plain sensorctl, whatever the built program's path is.
    ASSERT_EQ(system(("mkdir -p " + strBin + " && ln -s " SENSORCTL_BIN " " + strBin + "/sensorctl")
                         .c_str()),
              0);
    // A startup file of its own gives bash a known prompt and keeps the user's settings out of the
    // test.
    std::ofstream(base() + "/bashrc") << "PS1='$ '\nPATH=" << strBin << ":$PATH\n"
                                      << "source " SENSORCTL_COMPLETION "\n";
    ASSERT_EQ(tmux("new-session -d -s t -x 160 -y 40 'bash --rcfile " + base() + "/bashrc -i'"), 0);
    ASSERT_TRUE(shows("$")) << screen();
    tmux("send-keys -t t 'sensorctl -r " + root() + " set bri' Tab");
    ASSERT_TRUE(shows("set brightness=")) << screen();
    // The value is typed straight after the completed equals sign, which shows that no blank was
    // added there.
    tmux("send-keys -t t '70 mirror=bo' Tab");
    ASSERT_TRUE(shows("set brightness=70 mirror=both")) << screen();
    // The repeated Tab is needed because sch is first extended to scheme, which both commands
    // share; the list appears once nothing more can be added.
    tmux("send-keys -t t C-u 'sensorctl -r " + root() + " sch' Tab Tab Tab");
    ASSERT_TRUE(shows("scheme   schemes")) << "commands complete from the table:\n" << screen();
}

}  // namespace
