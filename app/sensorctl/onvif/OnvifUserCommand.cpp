/*
 * Turns the command line into one UserChange and passes it to the Api, which carries out the edit.
 * The argument count is checked first, then the name, and only then is a password read, so nobody
 * types one for a name that would be refused. A change whose password stays unset is a removal.
 */
#include "OnvifUserCommand.h"

#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "CommandInfo.h"
#include "OnvifUsers.h"

namespace {

// The typed password is not echoed; a pipe is read as it is.
bool readPassword(std::string& p_strPassword) {
    struct termios stOld;
    const bool bTerminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &stOld) == 0;
    if (bTerminal) {
        struct termios stQuiet = stOld;
        stQuiet.c_lflag &= ~(tcflag_t)ECHO;
        // TCSAFLUSH also drops what was typed before echo went off, so only input after the prompt
        // counts.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &stQuiet);
        fputs("password: ", stderr);
    }
    const bool bRead = (bool)std::getline(std::cin, p_strPassword);
    if (bTerminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &stOld);
        fputs("\n", stderr);
    }
    return bRead;
}

}  // namespace

int runOnvifUser(sensorctl::Api& p_objApi, const std::vector<std::string>& p_vecArgs,
                 std::ostream& p_out) {
    const bool bRemove = !p_vecArgs.empty() && p_vecArgs[0] == "--remove";
    // "--remove" by itself has size 1 where 2 is needed, so it gives the usage text instead of
    // being taken for a name.
    if (p_vecArgs.size() != (bRemove ? 2u : 1u)) {
        fprintf(stderr, "sensorctl user: usage: %s\n", sensorctl::infoOf("user")->usage);
        return 2;
    }
    sensorctl::UserChange stChange;
    stChange.name = p_vecArgs.back();
    std::string strError;
    if (!onvif::checkUserName(stChange.name, strError)) {
        fprintf(stderr, "sensorctl user: %s\n", strError.c_str());
        return 2;
    }
    if (!bRemove) {
        std::string strPassword;
        if (!readPassword(strPassword) || !onvif::checkPassword(strPassword, strError)) {
            // strError is still empty when the read itself failed, because the name check passed
            // without writing to it.
            fprintf(stderr, "sensorctl user: %s\n",
                    strError.empty() ? "no password on standard input" : strError.c_str());
            return 2;
        }
        stChange.password = std::move(strPassword);
    }
    const sensorctl::Result<sensorctl::Done> res = p_objApi.changeUser(stChange);
    if (!res.ok()) {
        fprintf(stderr, "sensorctl user: %s\n", res.error->reason.c_str());
        return 1;
    }
    p_out << (bRemove ? "removed " : "saved ") << stChange.name << "\n";
    return 0;
}
