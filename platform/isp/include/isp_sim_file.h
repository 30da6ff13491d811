// Test control of the simulated ISP: what the sensor can do, read from a file,
// so that another sensor can be tried without a rebuild. The file:
//   <sensor version="IPC-SIM V1.0.0">
//     <dynamic cmd="16" default="0" valid="0,1,2,3"/>   (at most 16, in order)
//     <lens zoom_min="16384" zoom_max="31424" zoom_step="256"
//           focus_min="0" focus_max="10000" focus_default="5000" focus_step="100"/>
//   </sensor>
// Every attribute but cmd and valid may be left out (the reset() value holds).
#ifndef ISP_SIM_FILE_H
#define ISP_SIM_FILE_H

#include <string>

namespace isp_sim {

// Applies the file to the simulated ISP: dynamic parameters, version text,
// lens. False with "<path>: <reason>" in p_strError, and nothing changed,
// when the file cannot be read or holds something the ISP cannot be.
bool loadSensorFile(const std::string& p_strPath, std::string& p_strError);

}  // namespace isp_sim

#endif
