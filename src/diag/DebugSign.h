// The read of the debug sign file that every report makes before anything
// else.
#ifndef DEBUGSIGN_H
#define DEBUGSIGN_H

#include "sensor.h"

// Reports run on the host's threads and the sensor thread at once; each call
// stores what it read. Atomic word stores keep the exported plain types.
inline void sns_store_debug_settings(int p_nLevel, bool p_bEnAssert) {
    __atomic_store_n(&g_nDebugLevel, p_nLevel, __ATOMIC_RELAXED);
    __atomic_store_n(&g_bEnAssert, p_bEnAssert, __ATOMIC_RELAXED);
}

// What updateDebugLevel does; the module's own reports use this directly.
// The open is the existence test: a missing file gives the defaults, a file
// that is there but cannot be opened keeps the settings.
void sns_update_debug_level();

#endif
