// Basic types shared by every unit of the sensor module.
#ifndef SENSORTYPES_H
#define SENSORTYPES_H

#include <stdint.h>

typedef uint32_t u32;
typedef int64_t INT64;

#define SNS_SUCCESS 0

// One parameter: the unit of every parameter operation, of the value cache
// and of the parameter files (a raw image of these records).
struct KeyVal {
    u32 key;
    u32 value;
};

#endif
