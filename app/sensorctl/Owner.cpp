/*
 * Decides whether this process runs the camera of a device root or works through the process that
 * already does. runOnRoot tries for the root's lock: with it, own opens a Session, listens for
 * clients and runs the work; without it, attached sends the work to the owner through a RemoteApi.
 * Commands, scripts and the shell then take the same path, runCommandsOf, over either API. The
 * lock object lives in runOnRoot and so outlasts everything own builds.
 */
#include "Owner.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "Completion.h"
#include "LocalApi.h"
#include "OwnerServer.h"
#include "Presets.h"
#include "RemoteApi.h"
#include "RootOwner.h"
#include "Script.h"
#include "Shell.h"
#include "OnvifUsers.h"
#include "Subcommands.h"

namespace sensorctl {

namespace {

// An owner starts its controller before it answers; a live owner that does
// not answer within this time is reported instead of waited for.
constexpr auto kAttachLimit = std::chrono::seconds(20);

// What the owning process is, for status.
std::string roleOf(const Options& p_stOptions) {
    // stopOwner reads this through status and signals only "start" and "serve", so those names
    // must stay the subcommands' own. The remaining tests follow the order in which runCommandsOf
    // picks its work.
    if (!p_stOptions.subcommand.empty()) return p_stOptions.subcommand[0];
    if (!p_stOptions.commands.empty() || !p_stOptions.words.empty()) return "commands";
    if (!p_stOptions.scriptFile.empty()) return "script";
    return isatty(STDIN_FILENO) ? "shell" : "script";
}

// The commands, the script or the shell, on either side.
int runCommandsOf(const Options& p_stOptions, Commands& p_objCommands, bool p_bOwner,
                  std::ostream& p_out) {
    if (p_stOptions.complete) {
        printCompletion(&p_objCommands.api(), p_stOptions.words, p_out);
        return 0;
    }
    p_objCommands.setJson(p_stOptions.json);
    Outcome eOutcome;
    if (!p_stOptions.commands.empty() || !p_stOptions.words.empty()) {
        eOutcome =
            runCommands(p_objCommands, p_stOptions.commands, p_stOptions.words, p_out, std::cerr);
    } else if (!p_stOptions.scriptFile.empty() && p_stOptions.scriptFile != "-") {
        // A script that cannot be opened counts as a wrong argument, hence status 2 and not 1.
        std::ifstream in(p_stOptions.scriptFile);
        if (!in) {
            std::cerr << "sensorctl: cannot read " << p_stOptions.scriptFile << ": "
                      << strerror(errno) << "\n";
            return 2;
        }
        eOutcome = runScript(p_objCommands, in, p_stOptions.scriptFile, p_out, std::cerr);
    } else if (p_stOptions.scriptFile.empty() && isatty(STDIN_FILENO)) {
        // Returns past the warning below: the shell is told whether it owns the camera and, as
        // kNotes says, asks about unsaved changes before it quits.
        return (int)runShell(p_objCommands, p_bOwner, p_out, std::cerr);
    } else {
        // -i on a pipe is a script too: prompts would only land in the output.
        eOutcome = runScript(p_objCommands, std::cin, "stdin", p_out, std::cerr);
    }
    // Without a person to ask, the run ends as it would have and says what it loses.
    const std::string strUnsaved = p_bOwner ? unsavedText(p_objCommands.unsavedSchemes()) : "";
    // Empty for an attached run, whose changes live on in the owner.
    if (!strUnsaved.empty())
        std::cerr << "sensorctl: warning: " << strUnsaved
                  << "; they are lost as this process ends (sensorctl start keeps a camera "
                     "running)\n";
    // Outcome's numbers are used as the exit status, so they have to match kExitStatus.
    return (int)eOutcome;
}

// What attached clients or the page changed and nobody flushed.
void warnUnsaved(Session& p_objSession) {
    // Exports a preset only to read its list of unsaved schemes; if the export fails, no warning
    // is given. The session must be open, as its controller and style are used.
    presets::Preset stPreset;
    std::string strWhy;
    if (!presets::exportPreset(p_objSession.controller(), *p_objSession.style(), {}, stPreset,
                               strWhy))
        return;
    const std::string strUnsaved =
        unsavedText(std::set<int>(stPreset.unsaved.begin(), stPreset.unsaved.end()));
    if (!strUnsaved.empty())
        std::cerr << "sensorctl: warning: " << strUnsaved << "; they are lost as the owner ends\n";
}

// Call it only with the root's lock held: that is what makes a socket found at the path a
// leftover, which clearPath may remove, and not a live owner's. Session, API and server are
// declared in this order so that they are destroyed in reverse, the server first and the camera
// last.
int own(const Options& p_stOptions, const std::string& p_strRoot, std::ostream& p_out) {
    std::string strError;
    bool bReplaced = false;
    if (!OwnerServer::clearPath(p_strRoot, bReplaced, strError)) {
        std::cerr << "sensorctl: " << strError << "\n";
        return 1;
    }
    if (bReplaced) std::cerr << "sensorctl: removed the socket of an owner that ended\n";
    Session objSession;
    std::vector<std::string> vecNotes;
    const bool bOpened = objSession.open(p_stOptions.session, vecNotes, strError);
    // Printed before the result is looked at, so the notes of a failed open are seen as well.
    for (const std::string& strNote : vecNotes) std::cerr << "sensorctl: " << strNote << "\n";
    if (!bOpened) {
        std::cerr << "sensorctl: " << strError << "\n";
        return 1;
    }
    LocalApi objApi(objSession, roleOf(p_stOptions));
    // In place before listen, so that no client can connect while user changes have no handler.
    // The root is captured by value, which gives the handler its own copy.
    objApi.keepUsers([p_strRoot](const UserChange& p_stChange) {
        return onvif::editUsers(p_strRoot, p_stChange);
    });
    OwnerServer objServer(objApi);
    if (!objServer.listen(p_strRoot, strError)) {
        std::cerr << "sensorctl: " << strError << "\n";
        return 1;
    }
    if (!p_stOptions.subcommand.empty()) {
        // Not tested for null: takeCommand lets through only names that findSubcommand knows.
        // detachOwner puts in "serve" itself, so that name must stay in the table.
        const Subcommand* pSub = findSubcommand(p_stOptions.subcommand[0]);
        const int nStatus = pSub->run(objApi,
                                      std::vector<std::string>(p_stOptions.subcommand.begin() + 1,
                                                               p_stOptions.subcommand.end()),
                                      p_out);
        objServer.stop(false);
        // This path has no Commands to ask for unsaved schemes, so they are read from the session,
        // which is still open. In an owner forked by start, standard error is the log, and
        // stopOwner prints the warning from there.
        warnUnsaved(objSession);
        return nStatus;
    }
    Commands objCommands(objApi);
    const int nStatus = runCommandsOf(p_stOptions, objCommands, true, p_out);
    // Clients that attached meanwhile finish their commands on this camera.
    objServer.stop(true);
    return nStatus;
}

int attached(const Options& p_stOptions, RemoteApi& p_objApi, std::ostream& p_out) {
    const std::string strOwner = "process " + std::to_string(p_objApi.owner());
    const SessionOptions& stSession = p_stOptions.session;
    if (!p_stOptions.subcommand.empty()) {
        const Subcommand* pSub = findSubcommand(p_stOptions.subcommand[0]);
        // A subcommand without runAttached can work only in the owner; here it ends with status 1.
        if (pSub->runAttached)
            return pSub->runAttached(p_objApi,
                                     std::vector<std::string>(p_stOptions.subcommand.begin() + 1,
                                                              p_stOptions.subcommand.end()),
                                     p_out);
        std::cerr << "sensorctl " << p_stOptions.subcommand[0] << ": the root is owned by "
                  << strOwner << "; only the owner serves it\n";
        return 1;
    }
    // These settings take effect only as a camera starts, so "sensorctl --clock 12:00 get
    // brightness" on an owned root is refused instead of running with the option ignored.
    // Subcommands have returned above and do not get this far.
    if (stSession.fresh || stSession.deviceGiven || stSession.detail || stSession.clock ||
        !stSession.sensorFile.empty()) {
        std::cerr << "sensorctl: the root is owned by " << strOwner
                  << "; --fresh, --device, --detail, --clock and --sensor apply only to the "
                     "process that starts the camera (the clock command sets its clock)\n";
        return 2;
    }
    Commands objCommands(p_objApi);
    objCommands.markLogs();
    return runCommandsOf(p_stOptions, objCommands, false, p_out);
}

}  // namespace

int runOnRoot(const Options& p_stOptions, std::ostream& p_out) {
    const std::string strRoot = Session::rootPath(p_stOptions.session);
    std::string strError;
    if (!usableRoot(strRoot, strError)) {
        std::cerr << "sensorctl: " << strError << "\n";
        return 1;
    }
    // Declared outside the loop: the lock is kept until this function returns, and own has
    // finished and torn down its session by then.
    RootLock objLock;
    const auto tLimit = std::chrono::steady_clock::now() + kAttachLimit;
    for (;;) {
        // Tried anew in each round. If the owner ends between this call and attach, the lock is
        // free next time, and this process becomes the owner instead of waiting for one that is
        // gone.
        switch (objLock.take(strRoot, strError)) {
            case RootLock::Take::Owned:
                return own(p_stOptions, strRoot, p_out);
            case RootLock::Take::Failed:
                std::cerr << "sensorctl: " << strError << "\n";
                return 1;
            case RootLock::Take::Held:
                break;
        }
        const int nOwner = RootLock::holder(strRoot);
        RemoteApi objRemote;
        switch (objRemote.attach(strRoot, nOwner, strError)) {
            case RemoteApi::Attach::Attached:
                return attached(p_stOptions, objRemote, p_out);
            // A refusal is final and ends the run at once; only NotYet, from an owner that may
            // still be starting, is worth another round.
            case RemoteApi::Attach::Refused:
                std::cerr << "sensorctl: " << strError << "\n";
                return 1;
            case RemoteApi::Attach::NotYet:
                break;
        }
        // Checked after the attempt, so that at least one is made; with 10 ms between rounds a
        // silent owner is reported after about 20 seconds.
        if (std::chrono::steady_clock::now() > tLimit) {
            std::cerr << "sensorctl: the root is owned by process " << nOwner
                      << ", which does not answer on " << socketPath(strRoot) << "\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace sensorctl
