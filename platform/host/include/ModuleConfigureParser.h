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

// Reads moduleConfig.xml (UTF-8, at most 1 MiB, nested at most 64 levels):
//   <moduleConfig>
//     <hardware model="IPC-B" code="0x21">
//       <module id="3" parameters="..." detail="(max_scheme=4)(ir=1)"/>
//     </hardware>
//   </moduleConfig>
// The root must be <moduleConfig>. The first <hardware> child whose model and
// code equal the given texts exactly is taken; its <module> children give the
// records in order: id a decimal int (required), parameters and detail texts
// (empty when absent). Other elements and attributes are ignored.
class ModuleConfigureParser {
  public:
    // Appends the module records of the hardware whose model and code match
    // (none when it has no modules). False, with "moduleConfig: <path>:
    // <reason>" on stderr and the list untouched, when the file is missing or
    // broken, holds no such hardware, or one of its modules has no valid id.
    static bool parse(const char* p_szPath, const std::string& p_strModel,
                      const std::string& p_strCode, std::vector<ModuleConfigure>& p_vecList);
};

#endif
