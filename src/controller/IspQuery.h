// The ISP calls of the controller, and the queries whose answer the caller
// keeps as one value. None of them calls back into the controller.
#ifndef ISPQUERY_H
#define ISPQUERY_H

#include "SensorTypes.h"

namespace isp {

// One ISP call with the word before and after in debug reports, which name
// the controller's handler doIaCmd as they always have. p_pVal is not null.
int doIaCmd(u32 p_nCmd, u32 p_nDir, void* p_pVal);

}  // namespace isp

// False for the commands whose GET answers a text or a list (the camera
// version, the dynamic-parameter list): no single value can stand for them.
bool ispAnswersValue(u32 p_nCmd);

// Asks through a zeroed buffer as large as the largest answer the ISP gives,
// so that no answer can write past memory the module owns. On success
// p_rnValue gets the answer's first word or, for a day/night command, the
// field of its record that the command stands for; otherwise it is left alone.
int ispQueryValue(u32 p_nCmd, u32 p_nOpt, int& p_rnValue);

// The execution status of a command. The buffer starts with p_rnStatus and
// p_rnStatus ends as the library left that word, whatever the call returns.
int ispQueryStatus(u32 p_nCmd, int& p_rnStatus);

#endif
