// The command language of the simulated camera host.
#ifndef HOSTCOMMANDS_H
#define HOSTCOMMANDS_H

#include <string>

class ISensorController;

// Runs one command line against the controller and prints the outcome.
// Returns false for "quit".
bool runHostCommand(ISensorController& p_objCtrl, const std::string& p_strLine);

#endif
