#include "isp_scene_file.h"

#include <stdlib.h>
#include <tinyxml.h>

#include <map>
#include <sstream>

#include "HostXml.h"
#include "SmallFile.h"
#include "StringHandler.h"

namespace isp_picture {

namespace {

// A scene is a few hundred lines.
const size_t kMaxFileSize = 256 * 1024;
// Zones and light classes are one byte per pixel.
const size_t kMaxRegions = 200;

std::string where(const TiXmlElement& p_objElem, const char* p_szName) {
    return std::string("<") + p_objElem.Value() + "> " + p_szName;
}

bool readDouble(const TiXmlElement& p_objElem, const char* p_szName, double p_dMin, double p_dMax,
                double& p_dOut, std::string& p_strError) {
    const char* szText = p_objElem.Attribute(p_szName);
    if (!szText) return true;
    char* pEnd = nullptr;
    const double d = strtod(szText, &pEnd);
    if (pEnd == szText || *pEnd || !(d >= p_dMin && d <= p_dMax)) {
        std::ostringstream out;
        out << where(p_objElem, p_szName) << "=\"" << szText << "\" is not a number from " << p_dMin
            << " to " << p_dMax;
        p_strError = out.str();
        return false;
    }
    p_dOut = d;
    return true;
}

bool readFloat(const TiXmlElement& p_objElem, const char* p_szName, double p_dMin, double p_dMax,
               float& p_fOut, std::string& p_strError) {
    double d = p_fOut;
    if (!readDouble(p_objElem, p_szName, p_dMin, p_dMax, d, p_strError)) return false;
    p_fOut = (float)d;
    return true;
}

// "r,g,b": three numbers within [0, p_dMax].
template <class T>
bool readTriple(const TiXmlElement& p_objElem, const char* p_szName, double p_dMax, T (&p_out)[3],
                std::string& p_strError) {
    const char* szText = p_objElem.Attribute(p_szName);
    if (!szText) return true;
    std::vector<std::string> vecParts;
    StringHandler::split(szText, vecParts, ",");
    double d[3];
    bool bOk = vecParts.size() == 3;
    for (size_t i = 0; bOk && i < 3; ++i) {
        char* pEnd = nullptr;
        d[i] = strtod(vecParts[i].c_str(), &pEnd);
        bOk = pEnd != vecParts[i].c_str() && !*pEnd && d[i] >= 0 && d[i] <= p_dMax;
    }
    if (!bOk) {
        std::ostringstream out;
        out << where(p_objElem, p_szName) << "=\"" << szText << "\" is not three numbers from 0 to "
            << p_dMax;
        p_strError = out.str();
        return false;
    }
    for (int i = 0; i < 3; ++i) p_out[i] = (T)d[i];
    return true;
}

// "hour:level hour:level ...", hours rising from 0 to 24.
bool readLevels(const TiXmlElement& p_objElem, Light& p_stLight, std::string& p_strError) {
    const char* szText = p_objElem.Attribute("levels");
    std::istringstream in(szText ? szText : "");
    std::string strPoint;
    while (in >> strPoint) {
        double dHour = 0, dLevel = 0;
        char cColon = 0;
        std::istringstream point(strPoint);
        if (!(point >> dHour >> cColon >> dLevel) || cColon != ':' || !point.eof() || dHour < 0 ||
            dHour > 24 || dLevel < 0 || dLevel > 100 ||
            (!p_stLight.levels.empty() && dHour <= p_stLight.levels.back().first)) {
            p_strError = where(p_objElem, "levels") + " point \"" + strPoint +
                         "\" is not hour:level with rising hours from 0 to 24";
            return false;
        }
        p_stLight.levels.emplace_back(dHour, dLevel);
    }
    if (p_stLight.levels.empty()) {
        p_strError = where(p_objElem, "levels") + " is missing or empty";
        return false;
    }
    return true;
}

bool readRegion(const TiXmlElement& p_objElem, const std::map<std::string, int>& p_mapLights,
                Region& p_stRegion, std::string& p_strError) {
    const char* szZone = p_objElem.Attribute("zone");
    const char* szLight = p_objElem.Attribute("light");
    if (!szZone || !*szZone || !szLight) {
        p_strError = "<region> needs a zone and a light";
        return false;
    }
    p_stRegion.zone = szZone;
    auto it = p_mapLights.find(szLight);
    if (it == p_mapLights.end()) {
        p_strError =
            "<region zone=\"" + p_stRegion.zone + "\"> names the unknown light \"" + szLight + "\"";
        return false;
    }
    p_stRegion.light = it->second;
    if (!readFloat(p_objElem, "x", 0, 1, p_stRegion.x, p_strError) ||
        !readFloat(p_objElem, "y", 0, 1, p_stRegion.y, p_strError) ||
        !readFloat(p_objElem, "w", 0, 1, p_stRegion.w, p_strError) ||
        !readFloat(p_objElem, "h", 0, 1, p_stRegion.h, p_strError) ||
        !readFloat(p_objElem, "haze", 0, 0.95, p_stRegion.haze, p_strError) ||
        !readTriple(p_objElem, "colour", 255, p_stRegion.colour, p_strError) ||
        !readTriple(p_objElem, "colour2", 255, p_stRegion.colour2, p_strError) ||
        !readFloat(p_objElem, "cycles", 0, 10000, p_stRegion.cycles, p_strError) ||
        !readFloat(p_objElem, "cycles2", 0, 10000, p_stRegion.cycles2, p_strError))
        return false;
    const std::string strDepth =
        p_objElem.Attribute("depth") ? p_objElem.Attribute("depth") : "middle";
    static const std::map<std::string, Depth> kDepths = {
        {"near", Depth::Near}, {"middle", Depth::Middle}, {"far", Depth::Far}};
    auto itDepth = kDepths.find(strDepth);
    const std::string strPattern =
        p_objElem.Attribute("pattern") ? p_objElem.Attribute("pattern") : "solid";
    if (itDepth == kDepths.end() || (strPattern != "solid" && strPattern != "wedge")) {
        p_strError = "<region zone=\"" + p_stRegion.zone +
                     "\"> depth is near, middle or far and pattern solid or wedge";
        return false;
    }
    p_stRegion.depth = itDepth->second;
    p_stRegion.pattern = strPattern == "wedge" ? Pattern::Wedge : Pattern::Solid;
    p_stRegion.grey =
        p_objElem.Attribute("grey") && std::string(p_objElem.Attribute("grey")) == "1";
    return true;
}

bool readScene(const std::string& p_strText, Scene& p_stScene, std::string& p_strError) {
    TiXmlDocument objDoc;
    if (!hostxml_parse(p_strText, objDoc, p_strError)) return false;
    const TiXmlElement* pRoot = objDoc.RootElement();
    if (!pRoot || std::string(pRoot->Value()) != "scene") {
        p_strError = "the root is not <scene>";
        return false;
    }
    if (!readFloat(*pRoot, "aspect", 0.25, 4, p_stScene.aspect, p_strError)) return false;
    std::map<std::string, int> mapLights;
    for (const TiXmlElement* p = pRoot->FirstChildElement("light"); p;
         p = p->NextSiblingElement("light")) {
        Light stLight;
        stLight.name = p->Attribute("name") ? p->Attribute("name") : "";
        if (stLight.name.empty() || mapLights.count(stLight.name)) {
            p_strError = "<light> needs a name of its own";
            return false;
        }
        if (!readTriple(*p, "colour", 4, stLight.colour, p_strError) ||
            !readLevels(*p, stLight, p_strError))
            return false;
        mapLights[stLight.name] = (int)p_stScene.lights.size();
        p_stScene.lights.push_back(stLight);
    }
    const char* szAir = pRoot->Attribute("airlight");
    if (!szAir || !mapLights.count(szAir)) {
        p_strError = "<scene> airlight names none of its lights";
        return false;
    }
    p_stScene.airlight = mapLights[szAir];
    if (const TiXmlElement* p = pRoot->FirstChildElement("lens")) {
        if (!readDouble(*p, "focus_sharp", 0, 1e6, p_stScene.focusSharp, p_strError) ||
            !readDouble(*p, "focus_slope", -1e5, 1e5, p_stScene.focusSlope, p_strError) ||
            !readDouble(*p, "focus_per_pixel", 1, 1e5, p_stScene.focusPerPixel, p_strError))
            return false;
    }
    if (const TiXmlElement* p = pRoot->FirstChildElement("shake")) {
        if (!readDouble(*p, "amplitude", 0, 0.05, p_stScene.shakeAmplitude, p_strError) ||
            !readDouble(*p, "period", 0.05, 60, p_stScene.shakePeriod, p_strError))
            return false;
    }
    for (const TiXmlElement* p = pRoot->FirstChildElement("region"); p;
         p = p->NextSiblingElement("region")) {
        Region stRegion;
        if (!readRegion(*p, mapLights, stRegion, p_strError)) return false;
        p_stScene.regions.push_back(stRegion);
    }
    if (p_stScene.regions.empty() || p_stScene.regions.size() > kMaxRegions) {
        p_strError = "a scene holds 1 to 200 regions";
        return false;
    }
    return true;
}

}  // namespace

bool loadSceneFile(const std::string& p_strPath, Scene& p_stScene, std::string& p_strError) {
    std::string strText, strWhy;
    Scene stScene;
    if (!host_read_small_file(p_strPath.c_str(), kMaxFileSize, strText, strWhy) ||
        !readScene(strText, stScene, strWhy)) {
        p_strError = p_strPath + ": " + strWhy;
        return false;
    }
    p_stScene = std::move(stScene);
    return true;
}

}  // namespace isp_picture
