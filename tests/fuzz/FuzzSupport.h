// What every fuzz target shares: a private device root and quiet reports.
#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Runs once per process: a device root of its own (SENSOR_ROOT, removed at
// exit), every report level switched on so that each report's formatting meets
// the input, and standard output sent to /dev/null.
void fuzz_setup();

// The input followed by one zero byte, in a buffer of exactly that size, so
// that a read past the terminator is an overrun the sanitizer sees.
std::vector<char> fuzz_text(const uint8_t* p_pData, size_t p_nSize);

// Ends the run when a property of the module does not hold; the text names it.
void fuzz_require(bool p_bHolds, const char* p_szWhat);

#endif
