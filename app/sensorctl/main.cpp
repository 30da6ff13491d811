// sensorctl: a camera host on a PC that firmware and UI engineers script and
// explore, the way v4l2-ctl drives a video driver.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <fstream>
#include <iostream>
#include <string>

#include "ModuleOutput.h"
#include "Options.h"
#include "Script.h"
#include "Shell.h"
#include "Subcommands.h"

using namespace sensorctl;

namespace {

std::string usageText() {
    std::string strCommands, strSubs;
    for (const CommandInfo& stInfo : commandList())
        strCommands += "  " + std::string(stInfo.usage) +
                       std::string(std::max<size_t>(2, 28 - strlen(stInfo.usage)), ' ') +
                       stInfo.summary + "\n";
    for (const Subcommand& stSub : subcommands())
        strSubs += "  " + std::string(stSub.usage) + "  " + stSub.summary + "\n";
    if (!strSubs.empty()) strSubs = "Subcommands:\n" + strSubs + "\n";
    std::string strText = kUsage;
    strText.replace(strText.find("%COMMANDS%"), 10, strCommands + "\n");
    strText.replace(strText.find("%SUBCOMMANDS%"), 13, strSubs);
    return strText;
}

// What the owning process is, for status.
std::string roleOf(const Options& p_stOptions) {
    if (!p_stOptions.subcommand.empty()) return p_stOptions.subcommand[0];
    if (!p_stOptions.commands.empty()) return "commands";
    if (!p_stOptions.scriptFile.empty()) return "script";
    return isatty(STDIN_FILENO) ? "shell" : "script";
}

int run(const Options& p_stOptions, std::ostream& p_out) {
    Session objSession;
    std::vector<std::string> vecNotes;
    std::string strError;
    const bool bOpened = objSession.open(p_stOptions.session, vecNotes, strError);
    for (const std::string& strNote : vecNotes) std::cerr << "sensorctl: " << strNote << "\n";
    if (!bOpened) {
        std::cerr << "sensorctl: " << strError << "\n";
        return 1;
    }
    LocalApi objApi(objSession, roleOf(p_stOptions));
    Commands objCommands(objApi);
    objCommands.setJson(p_stOptions.json);
    if (!p_stOptions.subcommand.empty()) {
        const Subcommand* pSub = findSubcommand(p_stOptions.subcommand[0]);
        return pSub->run(objApi,
                         std::vector<std::string>(p_stOptions.subcommand.begin() + 1,
                                                  p_stOptions.subcommand.end()),
                         p_out);
    }
    Outcome eOutcome;
    if (!p_stOptions.commands.empty()) {
        eOutcome = runCommands(objCommands, p_stOptions.commands, p_out, std::cerr);
    } else if (!p_stOptions.scriptFile.empty() && p_stOptions.scriptFile != "-") {
        std::ifstream in(p_stOptions.scriptFile);
        if (!in) {
            std::cerr << "sensorctl: cannot read " << p_stOptions.scriptFile << "\n";
            return 2;
        }
        eOutcome = runScript(objCommands, in, p_stOptions.scriptFile, p_out, std::cerr);
    } else if (p_stOptions.scriptFile.empty() && isatty(STDIN_FILENO)) {
        eOutcome = runShell(objCommands, p_out, std::cerr);
    } else {
        // -i on a pipe is a script too: prompts would only land in the output.
        eOutcome = runScript(objCommands, std::cin, "stdin", p_out, std::cerr);
    }
    return (int)eOutcome;
}

}  // namespace

int main(int argc, char** argv) {
    Options stOptions;
    std::string strError;
    if (!parseOptions(argc, argv, stOptions, strError)) {
        fprintf(stderr, "sensorctl: %s (sensorctl --help says more)\n", strError.c_str());
        return 2;
    }
    if (stOptions.help || stOptions.version) {
        fputs(stOptions.help ? usageText().c_str() : (std::string(kVersion) + "\n").c_str(),
              stdout);
        return 0;
    }
    if (Session::chooseRoot(stOptions.session).empty()) {
        fprintf(stderr, "sensorctl: %s\n", Session::kNoRoot);
        return 2;
    }
    // Results keep standard output to themselves.
    ModuleOutput objModule;
    const int nResults = objModule.start();
    if (nResults < 0) {
        perror("sensorctl: standard output");
        return 1;
    }
    int nStatus;
    {
        __gnu_cxx::stdio_filebuf<char> objBuf(nResults, std::ios::out);
        std::ostream out(&objBuf);
        nStatus = run(stOptions, out);
        out.flush();
    }
    objModule.stop();
    return nStatus;
}
