/*
 * Puts standard error behind descriptor 1 and hands the real standard output back under a new
 * number. If standard error is no terminal, start() sets a pipe and a thread running pass() in
 * between; stop() ends that thread and has to run before the object goes, since destroying a
 * joinable std::thread ends the program.
 */
#include "ModuleOutput.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

namespace sensorctl {

namespace {

// write() may take only part of the text, so the rest is offered again; on an error it is dropped.
void writeAll(int p_nFd, const std::string& p_strText) {
    size_t nDone = 0;
    while (nDone < p_strText.size()) {
        const ssize_t nWritten = write(p_nFd, p_strText.data() + nDone, p_strText.size() - nDone);
        if (nWritten <= 0) return;
        nDone += (size_t)nWritten;
    }
}

}  // namespace

int ModuleOutput::start() {
    // Text still buffered belongs to the old target and must leave before the descriptor changes.
    fflush(stdout);
    const int nResults = dup(STDOUT_FILENO);
    if (nResults < 0) return -1;
    if (isatty(STDERR_FILENO)) {
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return -1;
        return nResults;
    }
    int nPipe[2];
    if (pipe(nPipe) < 0 || dup2(nPipe[1], STDOUT_FILENO) < 0) return -1;
    // Leaves descriptor 1 as this process's only write end, so that replacing it in stop() gives
    // the reader its end of file.
    close(nPipe[1]);
    m_thrFilter = std::thread(&ModuleOutput::pass, this, nPipe[0]);
    return nResults;
}

// Drops every CSI sequence (ESC '[' parameters final-byte), even one split
// across two reads.
void ModuleOutput::pass(int p_nFd) {
    // Kept outside the read loop, so a sequence cut between two reads is still recognised.
    enum { kText, kEsc, kCsi } eState = kText;
    char szBuf[4096];
    ssize_t nRead;
    while ((nRead = read(p_nFd, szBuf, sizeof szBuf)) > 0) {
        std::string strOut;
        for (ssize_t i = 0; i < nRead; ++i) {
            const char c = szBuf[i];
            if (eState == kText) {
                if (c == '\x1b')
                    eState = kEsc;
                else
                    strOut += c;
            } else if (eState == kEsc) {
                eState = c == '[' ? kCsi : kText;
            } else if (c >= '@' && c <= '~') {
                eState = kText;
            }
        }
        writeAll(STDERR_FILENO, strOut);
    }
    close(p_nFd);
}

void ModuleOutput::stop() {
    fflush(stdout);
    // Must come before the join: the filter thread ends only once the pipe has no writer.
    const int nNull = open("/dev/null", O_WRONLY);
    if (nNull >= 0) {
        dup2(nNull, STDOUT_FILENO);
        close(nNull);
    }
    if (m_thrFilter.joinable()) m_thrFilter.join();
}

}  // namespace sensorctl
