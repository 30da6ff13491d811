// `sensorctl user [--remove] NAME` (also `onvif-user`): the users of the device
// root, who sign in to the page beyond loopback and to the ONVIF services.
#ifndef ONVIF_ONVIFUSERCOMMAND_H
#define ONVIF_ONVIFUSERCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

// Reads the password from standard input (one line). Gives 0 when done, 1 when
// the file cannot be read or written, 2 for a usage error.
int runOnvifUser(const std::string& p_strRoot, const std::vector<std::string>& p_vecArgs,
                 std::ostream& p_out);

#endif
