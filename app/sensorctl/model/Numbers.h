// Numbers typed by a person: decimal or 0x hex, read in full and bounded.
#ifndef SENSORCTL_NUMBERS_H
#define SENSORCTL_NUMBERS_H

#include <stdint.h>

#include <string>

namespace sensorctl {

// Reads the whole text as a decimal number, or hex after "0x", with an
// optional leading '-', into p_nOut when it lies in [p_nMin, p_nMax].
// False with a reason for people in p_strWhy otherwise ("09" is 9, never octal).
bool parseNumber(const std::string& p_strText, int64_t p_nMin, int64_t p_nMax, int64_t& p_nOut,
                 std::string& p_strWhy);

// The same bounds for a number given as one: false with the reason when it
// lies outside [p_nMin, p_nMax].
bool checkRange(int64_t p_nValue, int64_t p_nMin, int64_t p_nMax, std::string& p_strWhy);

}  // namespace sensorctl

#endif
