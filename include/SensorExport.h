// Marks what libsensordll.so exports: the module is built with hidden
// visibility, so anything without SENSOR_API stays inside the library.
#ifndef SENSOREXPORT_H
#define SENSOREXPORT_H

#define SENSOR_API __attribute__((visibility("default")))

#endif
