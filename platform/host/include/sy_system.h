#ifndef SY_SYSTEM_H
#define SY_SYSTEM_H

// Runs a shell command and waits at most p_nTimeout seconds for it; returns its
// exit status, or -1 when it could not be run or was killed at the time limit.
int sy_system(const char* p_szCmd, int p_nTimeout);

#endif
