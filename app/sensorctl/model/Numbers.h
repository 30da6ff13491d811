// Numbers typed by a person: decimal or 0x hex, read in full and bounded.
#ifndef SENSORCTL_NUMBERS_H
#define SENSORCTL_NUMBERS_H

#include <stdint.h>

#include <string>

#include "Reason.h"

namespace sensorctl {

// Reads the whole text as a decimal number, or hex after "0x", with an
// optional leading '-', into p_nOut when it lies in [p_nMin, p_nMax].
// False with the reason in p_stWhy otherwise ("09" is 9, never octal).
bool parseNumber(const std::string& p_strText, int64_t p_nMin, int64_t p_nMax, int64_t& p_nOut,
                 Reason& p_stWhy);

// The same bounds for a number given as one: false with the reason when it
// lies outside [p_nMin, p_nMax].
bool checkRange(int64_t p_nValue, int64_t p_nMin, int64_t p_nMax, Reason& p_stWhy);

}  // namespace sensorctl

#endif
