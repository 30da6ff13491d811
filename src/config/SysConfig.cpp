/*
 * Defines the global configuration record, zeroed at start as static storage.
 */
#include "sensor.h"

SysConfig g_stSysConf;
