// The module's units reach the device root through diag/, beside the report
// channel and the regular-file checks; the helper itself is shared with the
// host program in common/devicepath.
#ifndef DIAG_DEVICEPATH_H
#define DIAG_DEVICEPATH_H

#include "DeviceRootPath.h"

#endif
