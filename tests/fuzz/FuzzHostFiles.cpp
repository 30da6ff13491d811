// machineinfo.ini and moduleConfig.xml from outside, read through the host
// parsers as init and a reset read them, and the module records they give
// through the module's field readers. The first input byte picks the file.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ModuleConfigureParser.h"
#include "SensorFile.h"
#include "SystemInfoParser.h"

namespace {

const char kMachineInfo[] = "/mnt/mtd/code/factory_setting/machineinfo.ini";
const char kModuleConfig[] = "/hd1/moduleConfig/moduleConfig.xml";
const char* const kFields[] = {"max_scheme", "lens", "ir", "wdr", "dzoom"};

void readRecords(const std::vector<ModuleConfigure>& p_vecRecords) {
    for (const ModuleConfigure& objRecord : p_vecRecords) {
        for (const char* szName : kFields) {
            char szVal[SENSOR_FIELD_VALUE_LEN];
            if (0 ==
                getDetailFieldToStr(objRecord.getDetail().c_str(), szName, szVal, sizeof(szVal)))
                fuzz_require(memchr(szVal, '\0', sizeof(szVal)) != nullptr, "a field ends in room");
        }
    }
}

// The parsers say on stderr why they refuse a file; at fuzzing speed that
// would fill the log with millions of lines. Only the parse calls are quiet.
class QuietStderr {
  public:
    QuietStderr() : m_nSaved(dup(STDERR_FILENO)) {
        const int nNull = open("/dev/null", O_WRONLY);
        if (nNull >= 0) {
            dup2(nNull, STDERR_FILENO);
            close(nNull);
        }
    }
    ~QuietStderr() {
        if (m_nSaved < 0) return;
        dup2(m_nSaved, STDERR_FILENO);
        close(m_nSaved);
    }

  private:
    int m_nSaved;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    static DeviceRoot& s_rRoot = fuzz_setup(DeviceRoot::Sample, nullptr);
    static const std::string s_strMachineInfo = s_rRoot.read(kMachineInfo);
    static const std::string s_strModuleConfig = s_rRoot.read(kModuleConfig);
    const bool bMachineInfo = p_nSize > 0 && (p_pData[0] & 1);
    const std::string strText(reinterpret_cast<const char*>(p_pData) + (p_nSize > 0),
                              p_nSize - (p_nSize > 0));
    s_rRoot.write(bMachineInfo ? kMachineInfo : kModuleConfig, strText);

    MachineInfo objInfo;
    std::vector<ModuleConfigure> vecRecords;
    bool bParsed = false;
    {
        QuietStderr objQuiet;
        if (SystemInfoParser::parseMachineInfo(s_rRoot.path(kMachineInfo).c_str(), objInfo))
            bParsed = ModuleConfigureParser::parse(s_rRoot.path(kModuleConfig).c_str(),
                                                   objInfo.getHardwareModel(),
                                                   objInfo.getHardwareCode(), vecRecords);
    }
    if (!bParsed) fuzz_require(vecRecords.empty(), "a refused file gives no records");
    readRecords(vecRecords);
    // Put the sample back, so that the next input meets the other file whole.
    s_rRoot.write(bMachineInfo ? kMachineInfo : kModuleConfig,
                  bMachineInfo ? s_strMachineInfo : s_strModuleConfig);
    return 0;
}
