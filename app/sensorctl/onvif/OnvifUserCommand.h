// `sensorctl user [--remove] NAME` (also `onvif-user`): the users of the device
// root, who sign in to the page beyond loopback and to the ONVIF services.
#ifndef ONVIF_ONVIFUSERCOMMAND_H
#define ONVIF_ONVIFUSERCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

#include "Api.h"

// Reads the password from standard input (one line) and hands the change to
// the root's owner. Gives 0 when done, 1 when the owner refused it, 2 for a
// usage error.
int runOnvifUser(sensorctl::Api& p_objApi, const std::vector<std::string>& p_vecArgs,
                 std::ostream& p_out);

#endif
