// The host's module record from outside: its id, parameters and detail texts
// given to initSysConf on the sample camera with the small style, where the
// detail fields drive the diversity merge.
#include <string.h>

#include <string>

#include "FuzzSupport.h"
#include "ModuleConfigureParser.h"
#include "sensor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    static bool s_bReady = (fuzz_small_style(fuzz_setup(DeviceRoot::Sample, nullptr)), true);
    (void)s_bReady;
    FuzzPieces objPieces(p_pData, p_nSize);
    const std::string strId = objPieces.next();
    int nId = 0;
    memcpy(&nId, strId.data(), strId.size() < sizeof(nId) ? strId.size() : sizeof(nId));
    ModuleConfigure objRecord;
    objRecord.setModuleId(nId);
    objRecord.setParameters(objPieces.next());
    objRecord.setDetail(objPieces.rest());

    initSysConf(objRecord, &g_stSysConf);
    const ModuleConfig& stConfig = g_stSysConf.moduleConfig;
    fuzz_require(stConfig.nModuleId == nId, "the id is the record's");
    fuzz_require(memchr(stConfig.szDetail, '\0', sizeof(stConfig.szDetail)) != nullptr,
                 "the detail ends within its field");
    fuzz_require(memchr(stConfig.szParameters, '\0', sizeof(stConfig.szParameters)) != nullptr,
                 "the parameters end within their field");
    fuzz_require(g_stSysConf.szUIStyle != nullptr, "a merged style is kept");
    uinitSysConf(&g_stSysConf);
    return 0;
}
