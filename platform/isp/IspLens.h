// The simulated lens: zoom and focus positions and their step commands.
#ifndef ISP_LENS_H
#define ISP_LENS_H

#include <stdint.h>

#include "IspState.h"

namespace isp_core {

// Applies a SET of a lens command and returns true; false for any other command.
bool lensSet(State& p_stState, uint32_t p_nCmd, uint32_t p_nValue);

}  // namespace isp_core

#endif
