// mergeStyle for the start-up, which must know whether the style parsed.
#ifndef STYLEMERGE_H
#define STYLEMERGE_H

struct ModuleConfig;

// As mergeStyle; *p_pbParsed tells whether the style parsed.
int mergeStyle(const ModuleConfig* p_pstModuleConfig, char** p_pszUIStyle,
               const char* p_szStyleDiversity, bool* p_pbParsed);

#endif
