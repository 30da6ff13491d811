// How much a stress run does, from the environment, so that CI and emulated
// runs can give it a budget of their own.
#ifndef STRESSBUDGET_H
#define STRESSBUDGET_H

#include <stdlib.h>

// The positive number in the variable NAME, or the fallback.
inline double stressBudget(const char* p_szName, double p_dFallback) {
    const char* szValue = getenv(p_szName);
    const double dValue = szValue ? atof(szValue) : 0.0;
    return dValue > 0.0 ? dValue : p_dFallback;
}

#endif
