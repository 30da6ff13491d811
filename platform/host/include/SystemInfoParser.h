#ifndef SYSTEMINFOPARSER_H
#define SYSTEMINFOPARSER_H

#include <string>

class MachineInfo {
  public:
    int getDeviceType() const { return m_nDeviceType; }
    const std::string& getHardwareModel() const { return m_strHardwareModel; }
    const std::string& getHardwareCode() const { return m_strHardwareCode; }

  private:
    friend class SystemInfoParser;
    int m_nDeviceType = 0;
    std::string m_strHardwareModel;
    std::string m_strHardwareCode;
};

// Reads machineinfo.ini: "key=value" lines, '#' or ';' comments, optional
// "[section]" headers; keys devicetype, hardwaremodel, hardwarecode.
class SystemInfoParser {
  public:
    // False, with a message on stderr, when the file is missing or devicetype
    // is absent or not a number; the record is then left as it was.
    static bool parseMachineInfo(const char* p_szPath, MachineInfo& p_objInfo);
};

#endif
