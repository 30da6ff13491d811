/*
 * Turns one hardware's entry in an XML file into a list of module records. The text is read whole
 * under a size cap, parsed through the guard and searched for the hardware wanted, whose modules
 * then go into a local list. A step that fails leaves its reason as a text that ends the run with
 * a line on stderr. The caller's list is touched only after the last step has succeeded.
 */
#include "ModuleConfigureParser.h"

#include <stdio.h>
#include <tinyxml.h>

#include "HostNumber.h"
#include "HostXml.h"
#include "SmallFile.h"

namespace {

const size_t kMaxFileSize = 1024 * 1024;

// Returns false in every case, so that a caller can report and give up in one statement. The path
// may be null here, which %s must not be given.
bool fail(const char* p_szPath, const std::string& p_strWhy) {
    fprintf(stderr, "moduleConfig: %s: %s\n", p_szPath ? p_szPath : "(null)", p_strWhy.c_str());
    return false;
}

// Attribute gives null for an absent attribute, and a std::string must not be built from null.
std::string attributeOf(const TiXmlElement* p_pElem, const char* p_szName) {
    const char* szValue = p_pElem->Attribute(p_szName);
    return szValue ? szValue : "";
}

const TiXmlElement* findHardware(const TiXmlElement* p_pRoot, const std::string& p_strModel,
                                 const std::string& p_strCode) {
    for (const TiXmlElement* pHw = p_pRoot->FirstChildElement("hardware"); pHw;
         pHw = pHw->NextSiblingElement("hardware")) {
        // A missing attribute matches nothing, not even an empty text asked for.
        const char* szModel = pHw->Attribute("model");
        const char* szCode = pHw->Attribute("code");
        if (szModel && szCode && p_strModel == szModel && p_strCode == szCode) return pHw;
    }
    return nullptr;
}

// All modules of the hardware, or none when one of them is malformed.
bool readModules(const TiXmlElement* p_pHw, std::vector<ModuleConfigure>& p_vecList,
                 std::string& p_strError) {
    // Counts module elements alone, from 1, for the message: a bad id in the second one reads
    // "module 2 of the hardware has ...".
    int nIndex = 1;
    for (const TiXmlElement* pMod = p_pHw->FirstChildElement("module"); pMod;
         pMod = pMod->NextSiblingElement("module"), ++nIndex) {
        const char* szId = pMod->Attribute("id");
        int nId = 0;
        if (!szId || !host_parse_int(szId, nId)) {
            p_strError = "module " + std::to_string(nIndex) + " of the hardware has " +
                         (szId ? "id \"" + std::string(szId) + "\", not a decimal number"
                               : std::string("no id"));
            return false;
        }
        ModuleConfigure objModule;
        objModule.setModuleId(nId);
        objModule.setParameters(attributeOf(pMod, "parameters"));
        objModule.setDetail(attributeOf(pMod, "detail"));
        p_vecList.push_back(objModule);
    }
    return true;
}

}  // namespace

bool ModuleConfigureParser::parse(const char* p_szPath, const std::string& p_strModel,
                                  const std::string& p_strCode,
                                  std::vector<ModuleConfigure>& p_vecList) {
    std::string strText, strError;
    if (!host_read_small_file(p_szPath, kMaxFileSize, strText, strError))
        return fail(p_szPath, strError);
    TiXmlDocument objDoc;
    if (!hostxml_parse(strText, objDoc, strError)) return fail(p_szPath, strError);
    const TiXmlElement* pRoot = objDoc.RootElement();
    if (!pRoot || pRoot->ValueStr() != "moduleConfig")
        return fail(p_szPath, "the root element is not <moduleConfig>");
    const TiXmlElement* pHw = findHardware(pRoot, p_strModel, p_strCode);
    if (!pHw)
        return fail(p_szPath,
                    "no hardware with model \"" + p_strModel + "\" and code \"" + p_strCode + "\"");
    // readModules leaves the records before a malformed module in the list it fills, so it gets
    // this one and not the caller's.
    std::vector<ModuleConfigure> vecFound;
    if (!readModules(pHw, vecFound, strError))
        return fail(p_szPath, "hardware \"" + p_strModel + "\" \"" + p_strCode + "\": " + strError);
    p_vecList.insert(p_vecList.end(), vecFound.begin(), vecFound.end());
    return true;
}
