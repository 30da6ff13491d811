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

// Reads machineinfo.ini (at most 64 KiB): "key = value" lines, blanks around
// key and value trimmed, keys matched without regard to case, the last of a
// repeated key winning; lines starting with '#' or ';' are comments, lines
// starting with '[' section headers (sections are not told apart), other
// lines without '=' are ignored. Keys: devicetype (a decimal int, required),
// hardwaremodel and hardwarecode (texts, empty when absent).
class SystemInfoParser {
  public:
    // False, with "machineinfo: <path>: <reason>" on stderr, when the file
    // cannot be read or devicetype is absent or not a number; the record is
    // then left as it was.
    static bool parseMachineInfo(const char* p_szPath, MachineInfo& p_objInfo);
};

#endif
