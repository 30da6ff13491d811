/*
 * Turns the UI style's XML into flat lists of tabs and parameters, and checks values against them.
 * SharedStyle fetches the text from the controller and has StyleModel parse it; withValues then
 * fills a copy of the parameters with what the controller holds. checkValue and parseValue follow
 * one rule: a parameter with choices takes only those, another takes its range. Accepted values
 * leave as unsigned 32-bit words, whatever their sign was.
 */
#include "StyleModel.h"

#include <strings.h>
#include <tinyxml.h>

#include <tuple>

#include "ISensorController.h"
#include "Numbers.h"
#include "sensor.h"

namespace sensorctl {

namespace {

// The limits span signed and unsigned 32-bit numbers, so both -1 and 4294967295 are read. A
// missing attribute and one that is no such number both come back empty, and the reason is
// dropped.
std::optional<int64_t> intAttribute(const TiXmlElement& p_objElem, const char* p_szName) {
    const char* szText = p_objElem.Attribute(p_szName);
    int64_t nValue = 0;
    Reason stWhy;
    if (!szText || !parseNumber(szText, INT32_MIN, UINT32_MAX, nValue, stWhy)) return {};
    return nValue;
}

std::string textAttribute(const TiXmlElement& p_objElem, const char* p_szName) {
    const char* szText = p_objElem.Attribute(p_szName);
    return szText ? szText : "";
}

StyleParam readParam(const TiXmlElement& p_objElem, const std::string& p_strTab, uint32_t p_nId) {
    StyleParam stParam;
    stParam.id = p_nId;
    stParam.name = textAttribute(p_objElem, "name");
    stParam.type = textAttribute(p_objElem, "type");
    stParam.tab = p_strTab;
    stParam.styleValue = intAttribute(p_objElem, "value").value_or(0);
    std::optional<int64_t> nMin = intAttribute(p_objElem, "min");
    std::optional<int64_t> nMax = intAttribute(p_objElem, "max");
    // One bound alone sets no range; the value is then limited only by its 32 bits.
    if (nMin && nMax) stParam.range = std::make_pair(*nMin, *nMax);
    for (const TiXmlElement* pItem = p_objElem.FirstChildElement(); pItem;
         pItem = pItem->NextSiblingElement()) {
        // A child without a numeric index is skipped, so it never becomes a choice.
        if (std::optional<int64_t> nIndex = intAttribute(*pItem, "index"))
            stParam.choices.push_back({*nIndex, textAttribute(*pItem, "name")});
    }
    return stParam;
}

// Parameters may sit at any depth below a tab; a parameter's children are its choices.
void collect(const TiXmlElement& p_objElem, const std::string& p_strTab,
             std::vector<StyleParam>& p_vecOut) {
    for (const TiXmlElement* pChild = p_objElem.FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement()) {
        // An element with a numeric id ends the descent, as readParam takes its children itself.
        // One without is a mere group: its children are searched under the same tab key.
        if (std::optional<int64_t> nId = intAttribute(*pChild, "id"))
            p_vecOut.push_back(readParam(*pChild, p_strTab, (uint32_t)*nId));
        else
            collect(*pChild, p_strTab, p_vecOut);
    }
}

// Gives the choices as a refusal shows them, such as "0 Off, 1 On"; a choice without a name shows
// its index alone.
std::string choiceList(const StyleParam& p_stParam) {
    std::string strList;
    for (const Choice& stChoice : p_stParam.choices) {
        if (!strList.empty()) strList += ", ";
        strList += std::to_string(stChoice.index);
        if (!stChoice.name.empty()) strList += " " + stChoice.name;
    }
    return strList;
}

}  // namespace

// The members are replaced only at the end, so a text that does not parse leaves the model as it
// was.
bool StyleModel::load(const std::string& p_strStyle, std::string& p_strError) {
    TiXmlDocument objDoc;
    objDoc.Parse(p_strStyle.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* pRoot = objDoc.RootElement();
    if (objDoc.Error() || !pRoot) {
        p_strError = std::string("the UI style does not parse: ") +
                     (objDoc.Error() ? objDoc.ErrorDesc() : "no root element");
        return false;
    }
    std::vector<StyleTab> vecTabs;
    std::vector<StyleParam> vecParams;
    for (const TiXmlElement* pTab = pRoot->FirstChildElement(); pTab;
         pTab = pTab->NextSiblingElement()) {
        const std::string strKey = textAttribute(*pTab, "key");
        const char* szName = pTab->Attribute("name");
        // Only an absent name falls back to the key; one that is present but empty stays empty.
        vecTabs.push_back({strKey, szName ? szName : strKey});
        collect(*pTab, strKey, vecParams);
    }
    m_vecTabs = std::move(vecTabs);
    m_vecParams = std::move(vecParams);
    return true;
}

// Works on a copy, since the model is shared. A value the controller does not give stays empty
// rather than 0, so the two can be told apart.
std::vector<StyleParam> withValues(const StyleModel& p_objStyle, ISensorController& p_objCtrl) {
    std::vector<StyleParam> vecParams = p_objStyle.params();
    for (StyleParam& stParam : vecParams) {
        int nValue = 0;
        stParam.current.reset();
        if (p_objCtrl.getParameter((int)stParam.id, nValue)) stParam.current = nValue;
        // The cache gives an unsigned word, stored below as signed to match current: 4294967295
        // becomes -1.
        u32 nFactory = 0;
        stParam.factory.reset();
        // The factory set is the row after the last scheme.
        if (p_objCtrl.getKeyValFromCache(g_stSysConf.nSchemeSum, stParam.id, nFactory) >= 0)
            stParam.factory = (int32_t)nFactory;
    }
    return vecParams;
}

// While fresh, the controller is not asked at all. After forget() the text is read again, but the
// same text keeps the same model. A text that fails is remembered too, so it is not parsed again
// and why() keeps its reason.
std::shared_ptr<const StyleModel> SharedStyle::of(ISensorController& p_objCtrl) {
    if (m_bFresh) return m_pModel;
    std::string strText = p_objCtrl.getUIStyleFile();
    m_bFresh = true;
    if (strText == m_strText) return m_pModel;
    auto pModel = std::make_shared<StyleModel>();
    m_strWhy.clear();
    if (!pModel->load(strText, m_strWhy)) pModel = std::make_shared<StyleModel>();
    m_strText = std::move(strText);
    // Callers that still hold the former model keep it alive through their own pointer.
    m_pModel = std::move(pModel);
    return m_pModel;
}

// The pointer leads into the model's own list: it holds only while the model lives and is not
// loaded again.
const StyleParam* StyleModel::find(uint32_t p_nId) const {
    for (const StyleParam& stParam : m_vecParams)
        if (stParam.id == p_nId) return &stParam;
    return nullptr;
}

namespace {

std::pair<int64_t, int64_t> valueRange(const StyleParam* p_pParam) {
    if (p_pParam && p_pParam->range) return *p_pParam->range;
    return {INT32_MIN, UINT32_MAX};
}

Reason choicesRefusal(const StyleParam& p_stParam, const std::string& p_strShown) {
    return because(Why::NotChoice, {{"value", p_strShown}, {"choices", choiceList(p_stParam)}});
}

}  // namespace

// Choices go before the range, which is then not looked at. They are compared as 64-bit numbers,
// so 4294967295 does not match a choice with index -1, though both would give the same word.
// p_nOut is left alone on refusal.
bool checkValue(const StyleParam* p_pParam, int64_t p_nValue, uint32_t& p_nOut, Reason& p_stWhy) {
    if (p_pParam && !p_pParam->choices.empty()) {
        for (const Choice& stChoice : p_pParam->choices) {
            if (stChoice.index == p_nValue) {
                p_nOut = (uint32_t)p_nValue;
                return true;
            }
        }
        p_stWhy = choicesRefusal(*p_pParam, std::to_string(p_nValue));
        return false;
    }
    const auto range = valueRange(p_pParam);
    if (!checkRange(p_nValue, range.first, range.second, p_stWhy)) return false;
    p_nOut = (uint32_t)p_nValue;
    return true;
}

bool parseValue(const StyleParam* p_pParam, const std::string& p_strText, uint32_t& p_nValue,
                Reason& p_stWhy) {
    int64_t nNumber = 0;
    if (p_pParam && !p_pParam->choices.empty()) {
        // Names are tried before numbers, ignoring case: with a choice of index 0 named "50",
        // typing 50 gives 0.
        for (const Choice& stChoice : p_pParam->choices) {
            if (!stChoice.name.empty() &&
                strcasecmp(stChoice.name.c_str(), p_strText.c_str()) == 0) {
                p_nValue = (uint32_t)stChoice.index;
                return true;
            }
        }
        if (parseNumber(p_strText, INT32_MIN, UINT32_MAX, nNumber, p_stWhy) &&
            checkValue(p_pParam, nNumber, p_nValue, p_stWhy))
            return true;
        // Replaces the reason from the number check, so the refusal quotes the text as typed and
        // lists the choices.
        p_stWhy = choicesRefusal(*p_pParam, p_strText);
        return false;
    }
    const auto range = valueRange(p_pParam);
    if (!parseNumber(p_strText, range.first, range.second, nNumber, p_stWhy)) return false;
    p_nValue = (uint32_t)nNumber;
    return true;
}

std::string describeValue(const StyleParam* p_pParam, int64_t p_nValue) {
    std::string strText = std::to_string(p_nValue);
    if (p_pParam)
        for (const Choice& stChoice : p_pParam->choices)
            if (stChoice.index == p_nValue && !stChoice.name.empty())
                return strText + " (" + stChoice.name + ")";
    return strText;
}

}  // namespace sensorctl
