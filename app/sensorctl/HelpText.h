// sensorctl --help and its man page, both drawn from the option list, the
// command table and the subcommands.
#ifndef SENSORCTL_HELPTEXT_H
#define SENSORCTL_HELPTEXT_H

#include <string>

namespace sensorctl {

std::string usageText();
// The page in roff (man(7) macros).
std::string manPage();

}  // namespace sensorctl

#endif
