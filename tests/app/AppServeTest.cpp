// `serve` as a user starts it: a port that another sensorctl serves on is
// refused, and the first one keeps it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "AppTest.h"

namespace {

// A first `sensorctl serve` on a free port, running until the test ends.
class Background {
  public:
    explicit Background(const std::string& p_strRoot) {
        int nOut[2];
        if (pipe(nOut)) return;
        m_nPid = fork();
        if (m_nPid == 0) {
            dup2(nOut[1], 1);
            close(nOut[0]);
            close(nOut[1]);
            execl(SENSORCTL_BIN, SENSORCTL_BIN, "--root", p_strRoot.c_str(), "serve", "--port", "0",
                  (char*)nullptr);
            _exit(127);
        }
        close(nOut[1]);
        // Its one line on standard output is the page's address.
        m_pOut = fdopen(nOut[0], "r");
        char szLine[256] = "";
        if (m_pOut && fgets(szLine, sizeof(szLine), m_pOut)) m_strUrl = szLine;
    }
    ~Background() { stop(); }
    // The exit status after SIGTERM, or -1.
    int stop() {
        if (m_nPid <= 0) return m_nStatus;
        kill(m_nPid, SIGTERM);
        int nStatus = 0;
        waitpid(m_nPid, &nStatus, 0);
        m_nPid = -1;
        if (m_pOut) fclose(m_pOut);
        m_pOut = nullptr;
        m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        return m_nStatus;
    }
    std::string port() const {
        std::smatch match;
        return std::regex_search(m_strUrl, match, std::regex(":([0-9]+)/")) ? match[1].str() : "";
    }

  private:
    pid_t m_nPid = -1;
    FILE* m_pOut = nullptr;
    std::string m_strUrl;
    int m_nStatus = -1;
};

using AppServeTest = AppTest;

TEST_F(AppServeTest, ASecondServeOnAPortInUseExitsOneNamingThePort) {
    Background objFirst(base() + "/first");
    const std::string strPort = objFirst.port();
    ASSERT_FALSE(strPort.empty());

    AppResult r = run({"serve", "--port", strPort});
    EXPECT_EQ(1, r.status) << r;
    EXPECT_NE(std::string::npos, r.err.find("port " + strPort)) << r;
    EXPECT_EQ(0, objFirst.stop());
}

}  // namespace
