// sensorctl on a device root: the first process owns it (its lock, its
// controller, its socket); a later one attaches to that owner and runs its
// commands there, with the same output, errors and exit status.
#ifndef SENSORCTL_OWNER_H
#define SENSORCTL_OWNER_H

#include <ostream>

#include "Options.h"

namespace sensorctl {

// Runs what the options ask for; gives the exit status.
int runOnRoot(const Options& p_stOptions, std::ostream& p_out);

}  // namespace sensorctl

#endif
