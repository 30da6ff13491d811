// The keys that open every scheme's row, in row order: whether the scheme
// takes part in the time-of-day choice, then its window. The module and every
// host that reads its rows take them from here.
#ifndef SENSORSCHEMEKEYS_H
#define SENSORSCHEMEKEYS_H

#include "ISensorController.h"

inline constexpr u32 kSchemeKeys[] = {KEY_SCHEME_ENABLE, KEY_SCHEME_START_HOUR,
                                      KEY_SCHEME_START_MIN, KEY_SCHEME_END_HOUR,
                                      KEY_SCHEME_END_MIN};
inline constexpr u32 kSchemeKeyNum = sizeof(kSchemeKeys) / sizeof(kSchemeKeys[0]);

inline constexpr bool isSchemeKey(u32 p_nKey) {
    return p_nKey >= KEY_SCHEME_ENABLE && p_nKey <= KEY_SCHEME_END_MIN;
}
static_assert(KEY_SCHEME_END_MIN - KEY_SCHEME_ENABLE + 1 == kSchemeKeyNum,
              "the scheme keys run without a gap");

#endif
