// Brings the controller up on the device tree named by SENSOR_ROOT, changes a setting, reads
// it back and saves it: each step crosses the installed library's interface.
#include <stdio.h>

#include <string>

#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "SensorKeyVal.h"
#include "sensor.h"

int main() {
    ModuleConfigure objModule;
    objModule.setModuleId(3);
    objModule.setDetail("(max_scheme=2)");

    ISensorController objCtrl;
    if (!objCtrl.init(objModule)) {
        fprintf(stderr, "consumer: init failed\n");
        return 1;
    }
    int nValue = 0;
    bool bOk = objCtrl.setParameter(KEY_SCHEME_START_HOUR, 7, true) == 0 &&
               objCtrl.getParameter(KEY_SCHEME_START_HOUR, nValue) && nValue == 7 &&
               objCtrl.flush() == 0;
    KeyVal stPair = {KEY_SCHEME_START_HOUR, (u32)nValue};
    std::string strText;
    keyval_st2str(strText, &stPair, 1);
    printf("consumer: %s in scheme 0 of %u, flushed: %s\n", strText.c_str(), g_stSysConf.nSchemeSum,
           bOk ? "yes" : "no");
    objCtrl.uinit();
    return bOk ? 0 : 1;
}
