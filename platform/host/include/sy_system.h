#ifndef SY_SYSTEM_H
#define SY_SYSTEM_H

// Runs "/bin/sh -c p_szCmd" and waits at most p_nTimeout seconds for it (no
// limit when p_nTimeout is 0 or less); returns its exit status, or -1 when it
// could not be run, ended by a signal, or was killed with its whole process
// group at the time limit.
int sy_system(const char* p_szCmd, int p_nTimeout);

#endif
