#include "SensorFile.h"
