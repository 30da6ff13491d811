// The interactive shell: line editing, history kept in the device root, and
// completion of command, key and choice names.
#ifndef SENSORCTL_SHELL_H
#define SENSORCTL_SHELL_H

#include <ostream>

#include "Commands.h"

namespace sensorctl {

// Runs until quit or end of input; the worst outcome of its commands.
Outcome runShell(Commands& p_objCommands, std::ostream& p_out, std::ostream& p_err);

}  // namespace sensorctl

#endif
