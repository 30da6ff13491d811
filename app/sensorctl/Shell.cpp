#include "Shell.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <editline/readline.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommandCall.h"
#include "Completion.h"
#include "Script.h"

namespace sensorctl {

namespace {

// The readline interface calls back without context: the one shell's state.
Commands* g_pCommands = nullptr;
std::vector<std::string> g_vecCandidates;
size_t g_nNext = 0;
// Ctrl-C: set by the signal, taken by the prompt or a --follow.
volatile sig_atomic_t g_bInterrupted = 0;

void onInterrupt(int) { g_bInterrupted = 1; }

bool takeInterrupt() {
    const bool bWas = g_bInterrupted;
    g_bInterrupted = 0;
    return bWas;
}

// A key read after a Ctrl-C means that Ctrl-C was taken where it landed (say,
// at "Display all ... possibilities?"), so it no longer drops the line.
int readKey(FILE* p_pIn) {
    unsigned char c;
    for (;;) {
        const ssize_t nRead = read(fileno(p_pIn), &c, 1);
        if (nRead == 1) {
            g_bInterrupted = 0;
            return c;
        }
        if (nRead < 0 && errno == EINTR && !g_bInterrupted) continue;
        return EOF;
    }
}

// The candidates match the text already.
char* nextCandidate(const char*, int p_nState) {
    if (p_nState == 0) g_nNext = 0;
    if (g_nNext < g_vecCandidates.size()) return strdup(g_vecCandidates[g_nNext++].c_str());
    return nullptr;
}

// Candidates for the word being typed: a command first, then key names, and
// after "KEY=" the key's choice names.
char** complete(const char* p_szText, int p_nStart, int) {
    const Completion stCompletion =
        completeWord(&g_pCommands->api(),
                     splitWords(std::string(rl_line_buffer, rl_line_buffer + p_nStart)), p_szText);
    g_vecCandidates = stCompletion.words;
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): readline takes the character as an int
    rl_completion_append_character = stCompletion.goesOn ? '\0' : ' ';
    rl_attempted_completion_over = 1;
    return rl_completion_matches(p_szText, nextCandidate);
}

// --follow ends when the person presses Enter or Ctrl-C.
bool stillFollowing() {
    struct pollfd stPoll = {STDIN_FILENO, POLLIN, 0};
    const int nReady = poll(&stPoll, 1, 200);
    if (takeInterrupt()) return false;
    if (nReady <= 0) return true;
    char szDrain[256];
    if (read(STDIN_FILENO, szDrain, sizeof szDrain) < 0) return false;
    return false;
}

// Asks before unsaved changes are lost; Ctrl-C or anything but y stays.
bool leaveAnyway(const Commands& p_objCommands, std::ostream& p_err) {
    const std::string strUnsaved = unsavedText(p_objCommands.unsavedSchemes());
    if (strUnsaved.empty()) return true;
    p_err << "\n";
    p_err.flush();
    char* szAnswer = readline((strUnsaved + "; leave anyway? [y/N] ").c_str());
    const bool bLeave = !takeInterrupt() && (!szAnswer || szAnswer[0] == 'y' || szAnswer[0] == 'Y');
    free(szAnswer);
    return bLeave;
}

}  // namespace

Outcome runShell(Commands& p_objCommands, bool p_bLosesUnsaved, std::ostream& p_out,
                 std::ostream& p_err) {
    g_pCommands = &p_objCommands;
    const std::string strRoot = p_objCommands.api().root().value;
    const std::string strHistory = strRoot + "/.sensorctl_history";
    rl_readline_name = "sensorctl";
    rl_attempted_completion_function = complete;
    rl_getc_function = readKey;
    // Words break at blanks only, so that "mirror=bo" completes as one word.
    static char szBreaks[] = " \t\n";
    rl_basic_word_break_characters = szBreaks;
    using_history();
    stifle_history(1000);
    read_history(strHistory.c_str());
    p_objCommands.setFollow(stillFollowing);
    // No SA_RESTART: the signal ends the line being read, which is then dropped.
    struct sigaction stAction = {}, stBefore = {};
    stAction.sa_handler = onInterrupt;
    sigemptyset(&stAction.sa_mask);
    sigaction(SIGINT, &stAction, &stBefore);
    p_err << "sensorctl: " << strRoot << " — help lists the commands, Tab completes, quit leaves\n";
    p_err.flush();
    Outcome eWorst = Outcome::Ok;
    for (;;) {
        // A Ctrl-C while a command ran (say, a wait) is not one at this prompt.
        takeInterrupt();
        char* szLine = p_objCommands.quitRequested() ? nullptr : readline("sensor> ");
        if (takeInterrupt()) {
            free(szLine);
            p_err << "\n";
            p_err.flush();
            continue;
        }
        if (!szLine) {
            if (!p_bLosesUnsaved || leaveAnyway(p_objCommands, p_err)) break;
            p_objCommands.cancelQuit();
            continue;
        }
        std::string strLine = szLine;
        free(szLine);
        if (strLine.find_first_not_of(" \t") == std::string::npos) continue;
        add_history(strLine.c_str());
        // Kept at once, so that a shell ended by a signal loses no line.
        write_history(strHistory.c_str());
        if (strLine.find("--follow") != std::string::npos)
            p_err << "(Enter or Ctrl-C stops following)\n";
        eWorst = std::max(eWorst, runLine(p_objCommands, strLine, "", p_out, p_err));
    }
    sigaction(SIGINT, &stBefore, nullptr);
    p_objCommands.setFollow(nullptr);
    g_pCommands = nullptr;
    return eWorst;
}

}  // namespace sensorctl
