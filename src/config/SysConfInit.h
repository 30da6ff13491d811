// initSysConf for the controller, which must know whether the layout it
// derives from the style can be trusted with the saved schemes.
#ifndef SYSCONFINIT_H
#define SYSCONFINIT_H

#include "sensor.h"

// As initSysConf; *p_pbStyleWhole tells whether the machine information
// and the style (this device type's) were read and parsed.
int initSysConf(const ModuleConfigure& p_objModuleConfigure, SysConfig* p_stSysConf,
                bool* p_pbStyleWhole);

#endif
