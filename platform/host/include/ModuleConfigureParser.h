#ifndef MODULECONFIGUREPARSER_H
#define MODULECONFIGUREPARSER_H

#include <string>
#include <vector>

// The host's configuration record of one module.
class ModuleConfigure {
  public:
    int getModuleId() const { return m_nModuleId; }
    const std::string& getParameters() const { return m_strParameters; }
    const std::string& getDetail() const { return m_strDetail; }
    void setModuleId(int p_nId) { m_nModuleId = p_nId; }
    void setParameters(const std::string& p_str) { m_strParameters = p_str; }
    void setDetail(const std::string& p_str) { m_strDetail = p_str; }

  private:
    int m_nModuleId = 0;
    std::string m_strParameters;
    std::string m_strDetail;
};

// Reads moduleConfig.xml:
//   <moduleConfig>
//     <hardware model="IPC-B" code="0x21">
//       <module id="3" parameters="..." detail="(max_scheme=4)(ir=1)"/>
//     </hardware>
//   </moduleConfig>
class ModuleConfigureParser {
  public:
    // Appends the module records of the hardware whose model and code match.
    // False, with a message on stderr, when the file is missing or broken or
    // holds no such hardware.
    static bool parse(const char* p_szPath, const std::string& p_strModel,
                      const std::string& p_strCode, std::vector<ModuleConfigure>& p_vecList);
};

#endif
