// One live controller for the targets that feed every input to it.
#ifndef FUZZCAMERA_H
#define FUZZCAMERA_H

#include <vector>

#include "ISensorController.h"

struct FuzzCamera {
    ISensorController ctrl;
    std::vector<u32> keys;  // the layout every row keeps
};

// Started once on the camera of the root that fuzz_setup made, its first turn
// without a wait, then its sensor thread stopped: the turns would switch
// schemes at random, and the inputs alone are to drive the controller.
FuzzCamera& fuzz_camera();

// The factory keys of a started controller, in order.
std::vector<u32> fuzz_layout(ISensorController& p_rCtrl);

#endif
