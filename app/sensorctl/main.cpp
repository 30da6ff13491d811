// sensorctl: a camera host on a PC that firmware and UI engineers script and
// explore, the way v4l2-ctl drives a video driver.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "Background.h"
#include "HelpText.h"
#include "ModuleOutput.h"
#include "Options.h"
#include "Commands.h"
#include "Completion.h"
#include "Owner.h"
#include "RootLayout.h"
#include "Subcommands.h"

using namespace sensorctl;

int main(int argc, char** argv) {
    Options stOptions;
    std::string strError;
    if (!parseOptions(argc, argv, stOptions, strError)) {
        fprintf(stderr, "sensorctl: %s (sensorctl --help says more)\n", strError.c_str());
        return 2;
    }
    if (!stOptions.helpOf.empty()) {
        fputs(commandHelp(*infoOf(stOptions.helpOf)).c_str(), stdout);
        return 0;
    }
    if (stOptions.help || stOptions.version) {
        fputs(stOptions.help ? usageText().c_str() : (std::string(kVersion) + "\n").c_str(),
              stdout);
        return 0;
    }
    // sensorctl's own options, before any command.
    if (stOptions.complete && stOptions.words.size() == 1 &&
        stOptions.words[0].compare(0, 1, "-") == 0) {
        for (const OptionInfo& stOption : optionList())
            if (std::string("--")
                    .append(stOption.longName)
                    .compare(0, stOptions.words[0].size(), stOptions.words[0]) == 0)
                printf("--%s\n", stOption.longName);
        return 0;
    }
    // Key names need a camera; a root not yet laid out is not laid out for a Tab.
    if (stOptions.complete &&
        !std::filesystem::exists(Session::chooseRoot(stOptions.session) + "/" + kRootMarker)) {
        printCompletion(nullptr, stOptions.words, std::cout);
        return 0;
    }
    if (Session::chooseRoot(stOptions.session).empty()) {
        fprintf(stderr, "sensorctl: %s\n", Session::kNoRoot);
        return 2;
    }
    const std::string strSub = stOptions.subcommand.empty() ? "" : stOptions.subcommand[0];
    if (strSub == "stop") return stopOwner(stOptions);
    // Before any thread runs: the owner to be is a fork of this process.
    int nStarted = 0;
    if (strSub == "start" && !detachOwner(stOptions, nStarted)) return nStarted;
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
        nStatus = runOnRoot(stOptions, out);
        out.flush();
    }
    objModule.stop();
    return nStatus;
}
