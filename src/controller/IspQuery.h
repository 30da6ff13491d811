// ISP queries whose answer the caller keeps as one value.
#ifndef ISPQUERY_H
#define ISPQUERY_H

#include "ISensorController.h"

// False for the commands whose GET answers a text or a list (the camera
// version, the dynamic-parameter list): no single value can stand for them.
bool ispAnswersValue(u32 p_nCmd);

// Asks through a zeroed buffer as large as the largest answer the ISP gives,
// so that no answer can write past memory the module owns. On success
// p_rnValue gets the answer's first word or, for a day/night command, the
// field of its record that the command stands for; otherwise it is left alone.
int ispQueryValue(ISensorController& p_rCtrl, u32 p_nCmd, u32 p_nOpt, int& p_rnValue);

#endif
