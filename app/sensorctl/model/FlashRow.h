// What flash holds for a scheme, read as a boot reads it, for every layer
// that shows or exports saved values.
#ifndef SENSORCTL_FLASHROW_H
#define SENSORCTL_FLASHROW_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "SensorTypes.h"

namespace sensorctl {

std::string schemePath(uint32_t p_nScheme);

// The whole records of a scheme's file; the bytes of a record that a cut
// write left short are left out, as a boot leaves them. Nothing when there
// is no file or not one whole record can be read from it. A scheme never
// flushed has no file and is no failure, so no check is reported for it.
std::optional<std::vector<KeyVal>> flashRow(uint32_t p_nScheme);

}  // namespace sensorctl

#endif
