// The controller's state bits changed out of line, for the start, the resets
// and the switch: every atomic change inlined is a loop of some twenty bytes.
#ifndef CONTROLLERCORE_H
#define CONTROLLERCORE_H

#include <atomic>

#include "SensorTypes.h"

void setFlagBits(std::atomic<u32>& p_nFlags, u32 p_nBits);
void clearFlagBits(std::atomic<u32>& p_nFlags, u32 p_nBits);

#endif
