/*
 * Turns one typed line into a call on an ISensorController and prints what came back.
 * runHostCommand() cuts the line after its first word, answers help, quit and exit itself and
 * looks other names up in the table of commands(). The handler found there gets the controller and
 * the rest of the line as one string, and takes that apart itself or hands it on as it is. Nothing
 * is kept here from one line to the next but the table.
 */
#include "HostCommands.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>

#include "ISensorController.h"

namespace {

using Handler = std::function<void(ISensorController&, const std::string&)>;

// usage is the line help prints; run gets the text after the command's name, empty when there was
// none.
struct Command {
    const char* usage;
    Handler run;
};

// For calls that answer with a bool; set, preview, restore and flush print the number they get
// instead.
void say(bool p_bOk, const char* p_szWhat) {
    printf("%s: %s\n", p_szWhat, p_bOk ? "ok" : "failed");
}

// Base 0 takes decimal, 0x hex and octal with a leading 0: "0x10" is 16, "010" is 8. Text without
// a number gives 0, and anything after the digits is ignored.
int toInt(const std::string& p_str) { return static_cast<int>(strtol(p_str.c_str(), nullptr, 0)); }

// The first line is printed in any case, the version and day/night lines only when their calls
// report success.
void showStatus(ISensorController& c, const std::string&) {
    int nMode = -1, nScheme = -1, nDnMode = -1;
    std::string strVersion;
    c.getParamMode(nMode);
    c.getParamScheme(nScheme);
    printf("sensor type %d, status %d, mode %d (%s), scheme %d\n", c.getSensorType(),
           c.getSensorStatus(), nMode, nMode ? "by time of day" : "fixed", nScheme);
    if (c.getCameraVerInf(strVersion)) printf("camera version %s\n", strVersion.c_str());
    if (c.getDNMode(nDnMode)) printf("day/night mode %d\n", nDnMode);
}

// The ratio comes in thousandths: 2500 prints as x2.500. Nothing is printed when the call fails.
void showZoom(ISensorController& c) {
    int nPos = 0, nRatio = 0;
    if (c.getZoomValue(nPos, nRatio))
        printf("zoom position %d, ratio x%.3f\n", nPos, nRatio / 1000.0);
}

// Built on the first call and then shared. Being a map, it makes help list the commands by name,
// not in the order written here.
const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"status", {"status", showStatus}},
        {"get",
         {"get (KEY,KEY,...)",
          [](ISensorController& c, const std::string& a) {
              // The text is printed only if the call succeeds; a failure prints nothing.
              std::string strOut;
              if (c.getParameters(a, strOut)) printf("%s\n", strOut.c_str());
          }}},
        {"set",
         {"set (KEY,VALUE)...  apply and keep in the current scheme",
          [](ISensorController& c, const std::string& a) {
              printf("set: %d\n", c.setParameters(a, true));
          }}},
        {"preview",
         {"preview (KEY,VALUE)...  apply without keeping",
          [](ISensorController& c, const std::string& a) {
              // The same call as for set; the false is what makes the change one that is not kept.
              printf("preview: %d\n", c.setParameters(a, false));
          }}},
        {"restore",
         {"restore KEY",
          [](ISensorController& c, const std::string& a) {
              // The key has to be a number here, since it goes through toInt().
              printf("restore: %d\n", c.restore(toInt(a)));
          }}},
        {"all",
         {"all  every parameter of the current scheme",
          [](ISensorController& c, const std::string&) {
              std::string strOut;
              c.getAllParameters(strOut);
              printf("%s\n", strOut.c_str());
          }}},
        {"flush",
         {"flush  write the current scheme to flash",
          [](ISensorController& c, const std::string&) { printf("flush: %d\n", c.flush()); }}},
        {"mode",
         {"mode 0|1  fixed scheme or by time of day",
          [](ISensorController& c, const std::string& a) {
              say(c.setParamMode(toInt(a)), "mode");
          }}},
        {"scheme",
         {"scheme N", [](ISensorController& c,
                         const std::string& a) { say(c.setParamScheme(toInt(a)), "scheme"); }}},
        {"reset",
         {"reset  back to the factory state",
          [](ISensorController& c, const std::string&) { say(c.resetParameters(), "reset"); }}},
        {"last",
         {"last  drop the unsaved changes of the current scheme",
          [](ISensorController& c, const std::string&) {
              say(c.resetToLastParameters(), "last");
          }}},
        {"style",
         {"style  the UI style the host draws its page from",
          [](ISensorController& c, const std::string&) {
              printf("%s\n", c.getUIStyleFile().c_str());
          }}},
        {"zoom",
         {"zoom in|out|POSITION",
          [](ISensorController& c, const std::string& a) {
              // Only the exact words in and out are steps; any other argument is read as a
              // position, so "zoom 0x20" goes to 32.
              bool bOk = a == "in"    ? c.zoomIn()
                         : a == "out" ? c.zoomOut()
                                      : c.setZoomValue(toInt(a));
              say(bOk, "zoom");
              // Shown after a failed move as well, so the user sees where the zoom stands.
              showZoom(c);
          }}},
        {"focus",
         {"focus near|far|POSITION",
          [](ISensorController& c, const std::string& a) {
              bool bOk = a == "near"  ? c.focusNear()
                         : a == "far" ? c.focusFar()
                                      : c.setFocusValue(toInt(a));
              say(bOk, "focus");
          }}},
        {"iris",
         {"iris up|down",
          [](ISensorController& c, const std::string& a) {
              say(a == "up" ? c.irisUp() : c.irisDown(), "iris");
          }}},
        {"ae",
         {"ae  put the stored exposure and focus modes back",
          [](ISensorController& c, const std::string&) { say(c.restoreAeMode(), "ae"); }}},
        {"wait",
         {"wait SECONDS  let the sensor thread run",
          [](ISensorController&, const std::string& a) {
              // Blocks the calling thread alone; the controller's own threads go on meanwhile.
              sleep(static_cast<unsigned>(toInt(a)));
          }}},
    };
    return table;
}

void showHelp() {
    printf("commands:\n");
    // help and quit are not in the table, so they are added by hand below.
    for (const auto& entry : commands()) printf("  %s\n", entry.second.usage);
    printf("  help\n  quit\n");
}

}  // namespace

bool runHostCommand(ISensorController& p_objCtrl, const std::string& p_strLine) {
    std::istringstream in(p_strLine);
    std::string strName, strArg;
    in >> strName;
    // Skips the blanks after the name but keeps those inside the argument: "set  (1,50) (2,60)"
    // gives "set" and "(1,50) (2,60)".
    std::getline(in >> std::ws, strArg);
    // A blank line is no error and does not end the host's loop: true means go on.
    if (strName.empty()) return true;
    if (strName == "quit" || strName == "exit") return false;
    if (strName == "help") {
        showHelp();
        return true;
    }
    auto it = commands().find(strName);
    if (it == commands().end()) {
        printf("unknown command \"%s\" (try help)\n", strName.c_str());
        return true;
    }
    // Echoes the line before its results, so that a log of a piped session shows which command
    // each result belongs to.
    printf("> %s\n", p_strLine.c_str());
    it->second.run(p_objCtrl, strArg);
    return true;
}
