// Test controls of the simulated ISP. Not part of the real library's interface.
#ifndef ISP_SIM_H
#define ISP_SIM_H

#include <stdint.h>

#include <string>
#include <vector>

#include "ia_ctrl.h"

namespace isp_sim {

// One dynamic parameter: its command, default and the valid choice indexes.
struct DynamicParam {
    uint32_t cmd;
    int32_t defaultValue;
    std::vector<int32_t> validIndexes;
};

// One recorded ia_ioctrl call. `words` holds the 32-bit value for plain
// commands and every word of a record for the day/night records (4 and 2
// words); it is empty for queries with records (ranges, lists, version).
struct Call {
    uint32_t cmd;
    int opt;
    std::vector<uint32_t> words;
};

// Back to defaults: values, records, dynamic list, failures, log, lens.
void reset();

void setDynamicParams(const std::vector<DynamicParam>& params);
// Report a raw command count, even one above the list's room (for limit tests).
void setDynamicCmdCount(int32_t count);
// Report a raw valid-index count for a command, even one above 64.
void setValidIndexCount(uint32_t cmd, int32_t count);

// Make a command fail with `code` for option `opt` (-1: every option).
void failCommand(uint32_t cmd, int opt, int code);
void clearFailures();

void setValue(uint32_t cmd, uint32_t value);
uint32_t value(uint32_t cmd);
// Whole records of the day/night commands as last set.
std::vector<uint32_t> record(uint32_t cmd);
void setExecStatus(uint32_t cmd, int32_t status);
void setVersionText(const std::string& text);
void setDnMode(int32_t mode);

std::vector<Call> calls();
void clearCalls();

}  // namespace isp_sim

#endif
