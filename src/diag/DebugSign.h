// The test of the debug sign file that every report makes before anything
// else. Inline, so that a report that prints nothing returns from no more
// frames after the system call than it has to: each return past a system
// call is one the processor tends to mispredict.
#ifndef DEBUGSIGN_H
#define DEBUGSIGN_H

#include <unistd.h>

#include "sensor.h"

// The sign file's path under the device root, worked out once.
const char* sns_debug_sign_path();
// The file is there: reads its two lines into the settings, or keeps them
// when it cannot be opened.
void sns_read_debug_sign(const char* p_szPath);

// Reports run on the host's threads and the sensor thread at once; each call
// stores what it read. Atomic word stores keep the exported plain types.
inline void sns_store_debug_settings(int p_nLevel, bool p_bEnAssert) {
    __atomic_store_n(&g_nDebugLevel, p_nLevel, __ATOMIC_RELAXED);
    __atomic_store_n(&g_bEnAssert, p_bEnAssert, __ATOMIC_RELAXED);
}

// What updateDebugLevel does; the module's own reports use this directly.
inline void sns_update_debug_level() {
    const char* szPath = sns_debug_sign_path();
    if (0 != access(szPath, F_OK))
        sns_store_debug_settings(1, false);
    else
        sns_read_debug_sign(szPath);
}

#endif
