// mergeStyle for the start-up, which must know whether the style parsed and
// whether the style it keeps is the merged print.
#ifndef STYLEMERGE_H
#define STYLEMERGE_H

struct ModuleConfig;

// As mergeStyle; *p_pbParsed tells whether the style parsed, *p_pbPrinted
// whether *p_pszUIStyle now holds the merged document as printed, with
// XML_PRINTED_PAD zero bytes behind it.
int mergeStyle(const ModuleConfig* p_pstModuleConfig, char** p_pszUIStyle,
               const char* p_szStyleDiversity, bool* p_pbParsed, bool* p_pbPrinted);

#endif
