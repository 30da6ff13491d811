#include "diag/DevicePath.h"
