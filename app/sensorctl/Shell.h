// The interactive shell: line editing, history kept in the device root, and
// completion of command, key and choice names.
#ifndef SENSORCTL_SHELL_H
#define SENSORCTL_SHELL_H

#include <ostream>

#include "Commands.h"

namespace sensorctl {

// Runs until quit or end of input; the worst outcome of its commands. When
// leaving loses unsaved changes (the shell owns the camera), it asks first.
Outcome runShell(Commands& p_objCommands, bool p_bLosesUnsaved, std::ostream& p_out,
                 std::ostream& p_err);

}  // namespace sensorctl

#endif
