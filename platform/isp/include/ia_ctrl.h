// Interface of the ISP control library as the sensor module sees it.
#ifndef IA_CTRL_H
#define IA_CTRL_H

#include <stdint.h>

// Command numbers are open: the module passes the numbers of its key-command
// map straight through, so the type is a plain 32-bit enumeration.
enum ia_cmd_e : uint32_t {
    IA_CMD_EXPOSE_MODE = 16,
    IA_CMD_DN_MODE_STATUS = 153,
    IA_CMD_AUTO_FOCUS_MODE = 1536,
    IA_CMD_MF_POSITION = 1552,
    IA_CMD_FOCUS_NEAR = 1553,
    IA_CMD_FOCUS_FAR = 1554,
    IA_CMD_MZ_POSITION = 1568,
    IA_CMD_ZOOM_IN = 1569,
    IA_CMD_ZOOM_OUT = 1570,
    IA_CMD_PTZ_RUN_STATE = 1632,
    IA_CMD_UI_MIRROR = 2384,
    IA_CMD_CAMERA_VERSION = 2496,
    IA_CMD_DYNAMIC_PARAMS_CMDS_GET = 0x1010,
};

enum ia_cmd_opt_e {
    IA_CMD_OPT_SET = 0,
    IA_CMD_OPT_GET = 1,
    IA_CMD_OPT_GET_PARAM_RNAGE = 2,
    IA_CMD_OPT_CORRECT_PARAM = 3,
    IA_CMD_OPT_GET_EXEC_STATUS = 4,
};

#define IA_DNA_CMD_MAX 16
#define IA_DNA_INDEX_MAX 64

// Answer of IA_CMD_DYNAMIC_PARAMS_CMDS_GET: the dynamic parameters, in the
// order in which they are applied.
struct ia_dynamic_params_cmds_st {
    int32_t cmd_cnt;
    uint32_t cmd_list[IA_DNA_CMD_MAX];
};

// Answer of IA_CMD_OPT_GET_PARAM_RNAGE for one dynamic parameter.
struct ia_dynamic_params_attr_st {
    uint32_t type;
    int32_t default_value;
    int32_t min_value;
    int32_t max_value;
    int32_t valid_index_num;
    int32_t valid_index[IA_DNA_INDEX_MAX];
};

// Version text buffer of IA_CMD_CAMERA_VERSION: at most 49 characters and NUL.
#define IA_CAMERA_VERSION_LEN 50

extern "C" int ia_ioctrl(ia_cmd_e p_eCmd, int p_nOpt, void* p_pData);

#endif
