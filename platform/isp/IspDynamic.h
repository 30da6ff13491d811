// Dynamic parameters: the command list, the ranges and value correction.
#ifndef ISP_DYNAMIC_H
#define ISP_DYNAMIC_H

#include <stdint.h>

#include "IspState.h"

namespace isp_core {

// The configured parameter of a command, or null when it is not dynamic.
const isp_sim::DynamicParam* findDynamic(const State& p_stState, uint32_t p_nCmd);

void fillCmdList(const State& p_stState, ia_dynamic_params_cmds_st* p_pList);
// -1 when the command is not dynamic (the record is left alone).
int fillRange(const State& p_stState, uint32_t p_nCmd, ia_dynamic_params_attr_st* p_pAttr);
// Moves the value to the nearest valid index; other commands keep their value.
void correctValue(const State& p_stState, uint32_t p_nCmd, uint32_t* p_pValue);

}  // namespace isp_core

#endif
