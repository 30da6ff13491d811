#include "SensorKeyVal.h"
