// System configuration start-up and release: the host's module record, the
// scheme count, the device type and the merged UI style.
#define SNS_UNIT "sensor.cpp"
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "ModuleConfigureParser.h"
#include "SensorFile.h"
#include "SystemInfoParser.h"
#include "config/SensorType.h"
#include "diag/DevicePath.h"
#include "diag/SensorReport.h"
#include "sensor.h"
#include "config/SysConfInit.h"
#include "style/StyleMerge.h"
#include "style/TextBuffer.h"
#include "style/XmlParse.h"

namespace {

const u32 kDefaultSchemeSum = 4;

// The text into a field of p_nSize bytes, cut to fit and terminated; false
// when it was cut.
bool copyField(char* p_szField, size_t p_nSize, const std::string& p_strText) {
    const size_t nLen = p_strText.size() < p_nSize ? p_strText.size() : p_nSize - 1;
    memcpy(p_szField, p_strText.data(), nLen);
    p_szField[nLen] = '\0';
    return nLen == p_strText.size();
}

void copyModuleRecord(const SnsSite& p_stSite, const ModuleConfigure& p_objModuleConfigure,
                      ModuleConfig* p_pstConfig) {
    strcpy(p_pstConfig->szSpare1, "xxx");
    strcpy(p_pstConfig->szSpare2, "xxx");
    p_pstConfig->nModuleId = p_objModuleConfigure.getModuleId();
    const std::string& strDetail = p_objModuleConfigure.getDetail();
    SNS_CHECK_AT(
        p_stSite, copyField(p_pstConfig->szDetail, sizeof(p_pstConfig->szDetail), strDetail),
        "p_objModuleConfigure.getDetail().size() < sizeof(p_stSysConf->moduleConfig.szDetail)",
        "%s of %zu characters cut to %zu\n", "detail", strDetail.size(),
        sizeof(p_pstConfig->szDetail) - 1);
    const std::string& strParameters = p_objModuleConfigure.getParameters();
    SNS_CHECK_AT(
        p_stSite,
        copyField(p_pstConfig->szParameters, sizeof(p_pstConfig->szParameters), strParameters),
        "p_objModuleConfigure.getParameters().size() < "
        "sizeof(p_stSysConf->moduleConfig.szParameters)",
        "%s of %zu characters cut to %zu\n", "parameters", strParameters.size(),
        sizeof(p_pstConfig->szParameters) - 1);
}

// The whole file at the device path as a zero-terminated heap text; null
// only when no buffer could be had. How the read went is the caller's check.
char* loadText(const char* p_szDevicePath, bool* p_pbRead) {
    const std::string strPath = sns_path(p_szDevicePath);
    const INT64 nLen = getFileLen(strPath.c_str());
    char* szText = text_alloc(nLen);
    *p_pbRead = szText && loadFromFile(strPath.c_str(), szText, nLen < 0 ? 0 : nLen) > 0;
    return szText;
}

std::atomic<int> g_nSensorType{0};

}  // namespace

SysConfig g_stSysConf;

int sns_sensor_type() { return g_nSensorType.load(std::memory_order_relaxed); }

int initSysConf(const ModuleConfigure& p_objModuleConfigure, SysConfig* p_stSysConf) {
    return initSysConf(p_objModuleConfigure, p_stSysConf, nullptr);
}

int initSysConf(const ModuleConfigure& p_objModuleConfigure, SysConfig* p_stSysConf,
                bool* p_pbStyleWhole) {
    bool bIgnored = false;
    bool& bWhole = p_pbStyleWhole ? *p_pbStyleWhole : bIgnored;
    bWhole = false;
    if (!p_stSysConf) return SNS_SUCCESS;
    memset(p_stSysConf, 0, sizeof(*p_stSysConf));
    copyModuleRecord(SNS_SITE, p_objModuleConfigure, &p_stSysConf->moduleConfig);
    if (&g_stSysConf == p_stSysConf)
        g_nSensorType.store(p_stSysConf->moduleConfig.nModuleId, std::memory_order_relaxed);
    if (0 != getDetailFieldTou32(p_stSysConf->moduleConfig.szDetail, "max_scheme",
                                 &p_stSysConf->nSchemeSum))
        p_stSysConf->nSchemeSum = kDefaultSchemeSum;

    MachineInfo machineInfo;
    const bool bMachine = SNS_CHECK(
        SystemInfoParser::parseMachineInfo(
            sns_path("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), machineInfo),
        "SystemInfoParser::parseMachineInfo(\"/mnt/mtd/code/factory_setting/machineinfo.ini\", "
        "machineInfo)",
        "");
    p_stSysConf->nDeviceType = machineInfo.getDeviceType();
    SNS_CHECK(DEVICE_TYPE_CAMERA == p_stSysConf->nDeviceType ||
                  DEVICE_TYPE_DOME == p_stSysConf->nDeviceType,
              "DEVICE_TYPE_CAMERA == p_stSysConf->nDeviceType || DEVICE_TYPE_DOME == "
              "p_stSysConf->nDeviceType",
              "machineinfo, devicetype(%d) error, must be 1 or 4\n", p_stSysConf->nDeviceType);
    // Every type but the camera takes the dome's files.
    const bool bCamera = DEVICE_TYPE_CAMERA == p_stSysConf->nDeviceType;

    bool bRead = false;
    p_stSysConf->szUIStyle =
        loadText(bCamera ? "/hd1/moduleConfig/sensorConfig/style/Style.xml"
                         : "/hd1/moduleConfig/sensorConfig/style/Style_dome.xml",
                 &bRead);
    const bool bStyle = SNS_CHECK(bRead,
                                  "loadFromFile(strStyleFileName.c_str(), p_stSysConf->szUIStyle, "
                                  "getFileLen(strStyleFileName.c_str())) > 0",
                                  "");

    char* ui_styleDiversity =
        loadText(bCamera ? "/hd1/moduleConfig/sensorConfig/styleDiversity/StyleDiversity.xml"
                         : "/hd1/moduleConfig/sensorConfig/styleDiversity/StyleDiversity_dome.xml",
                 &bRead);
    SNS_CHECK(bRead,
              "loadFromFile(strStyleDivFileName.c_str(), ui_styleDiversity, "
              "getFileLen(strStyleDivFileName.c_str())) > 0",
              "");

    bool bParsed = false;
    bool bPrinted = false;
    mergeStyle(&p_stSysConf->moduleConfig, &p_stSysConf->szUIStyle,
               ui_styleDiversity ? ui_styleDiversity : "", &bParsed, &bPrinted);
    // Every dynamic style is made from it: its parses need not be guarded again.
    if (bPrinted) xml_remember_printed(p_stSysConf->szUIStyle);
    // Without rules the style is still this product's: an empty rule document is a case of its own.
    bWhole = bMachine && bStyle && bParsed;
    free(ui_styleDiversity);
    return SNS_SUCCESS;
}

// The language texts belong to whoever filled the table; they are released
// as the style text is, with free(). Released texts are cleared, so a late
// reader finds no text rather than freed memory.
void uinitSysConf(SysConfig* p_stSysConf) {
    if (!p_stSysConf) return;
    if (p_stSysConf->pstLanguage && 0 != p_stSysConf->nLanguageSum) {
        for (u32 i = 0; i < p_stSysConf->nLanguageSum; ++i) {
            UILanguage& stLanguage = p_stSysConf->pstLanguage[i];
            free(stLanguage.szUICommon);
            free(stLanguage.szUILanguage);
            stLanguage.szUICommon = nullptr;
            stLanguage.szUILanguage = nullptr;
        }
    }
    xml_forget_printed(p_stSysConf->szUIStyle);
    free(p_stSysConf->szUIStyle);
    p_stSysConf->szUIStyle = nullptr;
}
