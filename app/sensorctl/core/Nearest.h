// "Did you mean": the known names spelt closest to what was typed.
#ifndef SENSORCTL_NEAREST_H
#define SENSORCTL_NEAREST_H

#include <string>
#include <vector>

namespace sensorctl {

// Up to three of p_vecNames, closest first; none when nothing is near.
std::vector<std::string> nearestOf(const std::string& p_strText,
                                   const std::vector<std::string>& p_vecNames);

}  // namespace sensorctl

#endif
