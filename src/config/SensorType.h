// The sensor type, readable from any thread at any time.
#ifndef SENSORTYPE_H
#define SENSORTYPE_H

// The module id last filled into g_stSysConf; 0 before the first fill. It is
// a copy kept apart from the record, so that a reader during a reset, while
// initSysConf clears and rebuilds the record, still gets the type in force.
int sns_sensor_type();

#endif
