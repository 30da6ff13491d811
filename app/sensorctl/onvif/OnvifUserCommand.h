// `sensorctl onvif-user [--remove] NAME`: the ONVIF users of the device root.
#ifndef ONVIF_ONVIFUSERCOMMAND_H
#define ONVIF_ONVIFUSERCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace sensorctl {
class Commands;
}

// Reads the password from standard input (one line). Gives 0 when done, 1 when
// the file cannot be read or written, 2 for a usage error.
int runOnvifUser(sensorctl::Commands& p_objCommands, const std::vector<std::string>& p_vecArgs,
                 std::ostream& p_out);

#endif
