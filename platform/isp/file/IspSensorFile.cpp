/*
 * Loads a sensor description from a small XML file into the simulated ISP. The text is read and
 * parsed into local values, with each reader returning false and an error text at the first
 * problem. Only when the whole file has passed are the values handed to the test controls, so a
 * bad file changes nothing. Attributes that are left out keep the defaults the values started
 * with, except a dynamic parameter's command, which is required.
 */
#include "isp_sim_file.h"

#include <tinyxml.h>

#include "HostNumber.h"
#include "HostXml.h"
#include "SmallFile.h"
#include "StringHandler.h"
#include "isp_sim.h"

namespace isp_sim {

namespace {

// A sensor description is a few lines.
const size_t kMaxFileSize = 64 * 1024;

// A missing attribute counts as success and leaves p_nValue alone, so the caller must fill in the
// default beforehand.
bool readInt(const TiXmlElement& p_objElem, const char* p_szName, int& p_nValue,
             std::string& p_strError) {
    const char* szText = p_objElem.Attribute(p_szName);
    if (!szText) return true;
    if (host_parse_int(szText, p_nValue)) return true;
    p_strError = std::string("<") + p_objElem.Value() + "> " + p_szName + "=\"" + szText +
                 "\" is not a decimal number";
    return false;
}

bool readUnsigned(const TiXmlElement& p_objElem, const char* p_szName, uint32_t& p_nValue,
                  std::string& p_strError) {
    // Starts from the current value, so that a missing attribute writes the same number back.
    int nValue = (int)p_nValue;
    if (!readInt(p_objElem, p_szName, nValue, p_strError)) return false;
    if (nValue < 0) {
        p_strError = std::string("<") + p_objElem.Value() + "> " + p_szName + " is negative";
        return false;
    }
    p_nValue = (uint32_t)nValue;
    return true;
}

bool readDynamic(const TiXmlElement& p_objElem, DynamicParam& p_stParam, std::string& p_strError) {
    int nCmd = -1;
    // Checked here because readInt accepts a missing attribute and would leave nCmd at -1.
    if (!p_objElem.Attribute("cmd")) {
        p_strError = "<dynamic> without cmd";
        return false;
    }
    if (!readInt(p_objElem, "cmd", nCmd, p_strError) ||
        !readInt(p_objElem, "default", p_stParam.defaultValue, p_strError))
        return false;
    p_stParam.cmd = (uint32_t)nCmd;
    const char* szValid = p_objElem.Attribute("valid");
    std::vector<std::string> vecParts;
    // A missing or empty attribute gives no valid indexes, which the library accepts: the range
    // then reads 0 to 0 and correction leaves values as they are.
    if (szValid && *szValid) StringHandler::split(szValid, vecParts, ",");
    for (const std::string& strPart : vecParts) {
        int nIndex = 0;
        if (!host_parse_int(strPart, nIndex)) {
            p_strError = "<dynamic cmd=\"" + std::to_string(nCmd) + "\"> valid index \"" + strPart +
                         "\" is not a decimal number";
            return false;
        }
        p_stParam.validIndexes.push_back(nIndex);
    }
    // fillRange can write only this many indexes into its record, so a longer list is refused here
    // rather than cut there.
    if (p_stParam.validIndexes.size() > IA_DNA_INDEX_MAX) {
        p_strError =
            "<dynamic cmd=\"" + std::to_string(nCmd) + "\"> has more than 64 valid indexes";
        return false;
    }
    return true;
}

bool readLens(const TiXmlElement& p_objElem, Lens& p_stLens, std::string& p_strError) {
    if (!readUnsigned(p_objElem, "zoom_min", p_stLens.zoomMin, p_strError) ||
        !readUnsigned(p_objElem, "zoom_max", p_stLens.zoomMax, p_strError) ||
        !readUnsigned(p_objElem, "zoom_step", p_stLens.zoomStep, p_strError) ||
        !readUnsigned(p_objElem, "focus_min", p_stLens.focusMin, p_strError) ||
        !readUnsigned(p_objElem, "focus_max", p_stLens.focusMax, p_strError) ||
        !readUnsigned(p_objElem, "focus_default", p_stLens.focusDefault, p_strError) ||
        !readUnsigned(p_objElem, "focus_step", p_stLens.focusStep, p_strError))
        return false;
    // Runs after all attributes are read, so a file that sets only zoom_min is checked against the
    // zoom_max already held. Equal bounds pass, as a range of one position.
    if (p_stLens.zoomMin > p_stLens.zoomMax || p_stLens.focusMin > p_stLens.focusMax ||
        p_stLens.focusDefault < p_stLens.focusMin || p_stLens.focusDefault > p_stLens.focusMax) {
        p_strError = "<lens> ranges are empty or the focus default lies outside its range";
        return false;
    }
    return true;
}

bool readSensor(const std::string& p_strText, std::vector<DynamicParam>& p_vecParams,
                std::string& p_strVersion, Lens& p_stLens, std::string& p_strError) {
    TiXmlDocument objDoc;
    if (!hostxml_parse(p_strText, objDoc, p_strError)) return false;
    const TiXmlElement* pRoot = objDoc.RootElement();
    if (!pRoot || std::string(pRoot->Value()) != "sensor") {
        p_strError = "the root is not <sensor>";
        return false;
    }
    if (const char* szVersion = pRoot->Attribute("version")) {
        // A text of this length would not fit with its terminator, and copyVersion would cut it.
        if (std::string(szVersion).size() >= IA_CAMERA_VERSION_LEN) {
            p_strError = "the version text is longer than 49 characters";
            return false;
        }
        p_strVersion = szVersion;
    }
    // Elements with other names are skipped. Each dynamic element adds a parameter, while a second
    // lens element changes only the attributes it names and keeps the rest from the first.
    for (const TiXmlElement* pElem = pRoot->FirstChildElement(); pElem;
         pElem = pElem->NextSiblingElement()) {
        const std::string strName = pElem->Value();
        if (strName == "dynamic") {
            DynamicParam stParam{0, 0, {}};
            if (!readDynamic(*pElem, stParam, p_strError)) return false;
            p_vecParams.push_back(stParam);
        } else if (strName == "lens") {
            if (!readLens(*pElem, p_stLens, p_strError)) return false;
        }
    }
    // Matches the room in the command list record, so fillCmdList can list every parameter that
    // comes from a file.
    if (p_vecParams.size() > IA_DNA_CMD_MAX) {
        p_strError = "more than 16 dynamic parameters";
        return false;
    }
    return true;
}

}  // namespace

bool loadSensorFile(const std::string& p_strPath, std::string& p_strError) {
    // A file without a version or a lens element therefore brings back these defaults instead of
    // keeping what an earlier file had set.
    std::string strText, strWhy, strVersion = kDefaultVersionText;
    std::vector<DynamicParam> vecParams;
    Lens stLens;
    if (!host_read_small_file(p_strPath.c_str(), kMaxFileSize, strText, strWhy) ||
        !readSensor(strText, vecParams, strVersion, stLens, strWhy)) {
        p_strError = p_strPath + ": " + strWhy;
        return false;
    }
    // Each of these three calls takes the lock on its own, so an ia_ioctrl call from another
    // thread can run between them and see the new parameters with the old version text or lens.
    // Plain values, injected failures and the call log are kept, but setLens moves zoom and focus
    // to their starting positions.
    setDynamicParams(vecParams);
    setVersionText(strVersion);
    setLens(stLens);
    return true;
}

}  // namespace isp_sim
