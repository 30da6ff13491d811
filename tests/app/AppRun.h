// Runs the built sensorctl as a user would and captures what it said.
#ifndef APPRUN_H
#define APPRUN_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "TreeSnapshot.h"

struct AppResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

std::ostream& operator<<(std::ostream& p_os, const AppResult& p_stResult);

// sensorctl with the arguments and the text on standard input, SENSOR_ROOT
// removed from its environment unless p_strEnvRoot is given. Killed after 60 s.
AppResult runApp(const std::vector<std::string>& p_vecArgs, const std::string& p_strInput = "",
                 const std::string& p_strEnvRoot = "");

// The same, started and left running: finishApp() collects what it said.
struct AppProcess {
    int pid = -1;
    int out = -1;
    int err = -1;
};
AppProcess startApp(const std::vector<std::string>& p_vecArgs, const std::string& p_strInput = "",
                    const std::string& p_strEnvRoot = "");
AppResult finishApp(AppProcess& p_stProcess);
// The first line of its standard output (waits up to 20 s; empty if none came).
std::string firstLine(AppProcess& p_stProcess, std::string& p_strRest);

#endif
