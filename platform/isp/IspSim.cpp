#include "ia_ctrl.h"
