// Fixture: the simulated ISP at its defaults, with short forms of the calls.
#ifndef ISPTEST_H
#define ISPTEST_H

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ia_ctrl.h"
#include "isp_sim.h"

namespace isp_sim {

inline bool operator==(const Call& a, const Call& b) {
    return a.cmd == b.cmd && a.opt == b.opt && a.words == b.words;
}

inline std::ostream& operator<<(std::ostream& os, const Call& call) {
    os << "(" << call.cmd << ", opt " << call.opt << ", {";
    for (size_t i = 0; i < call.words.size(); ++i) os << (i ? " " : "") << call.words[i];
    return os << "})";
}

}  // namespace isp_sim

class IspTest : public ::testing::Test {
  protected:
    void SetUp() override { isp_sim::reset(); }

    static int call(uint32_t p_nCmd, int p_nOpt, void* p_pData) {
        return ia_ioctrl((ia_cmd_e)p_nCmd, p_nOpt, p_pData);
    }
    static int set(uint32_t p_nCmd, uint32_t p_nValue) {
        return call(p_nCmd, IA_CMD_OPT_SET, &p_nValue);
    }
    // The value a GET answers; a GET that fails reads as 0xDEADBEEF.
    static uint32_t get(uint32_t p_nCmd) {
        uint32_t nValue = 0xDEADBEEF;
        EXPECT_EQ(call(p_nCmd, IA_CMD_OPT_GET, &nValue), 0) << "GET of " << p_nCmd;
        return nValue;
    }
};

#endif
