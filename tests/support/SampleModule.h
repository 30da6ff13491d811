// The module record a host hands over for the sample camera.
#ifndef SAMPLEMODULE_H
#define SAMPLEMODULE_H

#include <string>

#include "ModuleConfigureParser.h"

// A camera with a motorised lens, so that the focus keys are in the style.
inline ModuleConfigure sampleModule(int p_nSchemes = 4) {
    ModuleConfigure objConf;
    objConf.setModuleId(3);
    objConf.setParameters("sensor=imx");
    objConf.setDetail("(max_scheme=" + std::to_string(p_nSchemes) + ")(lens=1)(ir=1)(wdr=2)");
    return objConf;
}

#endif
