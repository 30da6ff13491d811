// Bytes as lower-case hex digits, for texts that must travel byte for byte
// through formats that take only UTF-8 (the journal, the owner's socket).
#ifndef SENSORCTL_HEX_H
#define SENSORCTL_HEX_H

#include <string>

namespace sensorctl::presets {

std::string hex(const std::string& p_strBytes);
// False for an odd length or a character that is no lower-case hex digit.
bool unhex(const std::string& p_strHex, std::string& p_strBytes);

}  // namespace sensorctl::presets

#endif
