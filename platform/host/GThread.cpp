#include "GThread.h"
