// The diversity merge: rules on the module's detail fields replace, add or
// delete whole tabs of the UI style.
#define SNS_UNIT "SensorFile.cpp"
#include <string.h>
#include "TinyXml.h"

#include "SensorFile.h"
#include "diag/DevicePath.h"
#include "diag/SensorReport.h"
#include "sensor.h"
#include "style/MergeFile.h"
#include "style/StyleMerge.h"
#include "style/TextBuffer.h"
#include "style/XmlParse.h"

namespace {

const char* const kMergeFile = "/tmp/merge_style.xml";

// A rule applies when one of its attributes names a detail field whose value
// occurs in the attribute's value; the first such attribute, or null.
const TiXmlAttribute* applyingAttribute(const SnsSite& p_stSite, const TiXmlElement* p_pRule,
                                        const char* p_szDetail) {
    for (const TiXmlAttribute* modi_attr = p_pRule->FirstAttribute(); modi_attr;
         modi_attr = modi_attr->Next()) {
        SNS_DBG_AT(p_stSite, "modi_attr->Name()(%s), modi_attr->Value()(%s)\n", modi_attr->Name(),
                   modi_attr->Value());
        char nVal[SENSOR_FIELD_VALUE_LEN] = {0};
        if (0 == getDetailFieldToStr(p_szDetail, modi_attr->Name(), nVal, sizeof(nVal)) &&
            strstr(modi_attr->Value(), nVal)) {
            SNS_DBG_AT(p_stSite, "modi_attr->Name()(%s), modi_attr->Value()(%s)\n",
                       modi_attr->Name(), modi_attr->Value());
            return modi_attr;
        }
        SNS_DBG_AT(p_stSite, "modi_attr->Name()(%s), modi_attr->Value()(%s) nVal(%s)\n",
                   modi_attr->Name(), modi_attr->Value(), nVal);
    }
    return nullptr;
}

// Each operation of the rule, in order, on the style.
void applyRule(const SnsSite& p_stSite, TiXmlDocument& p_objStyle, const TiXmlElement* node_first,
               const TiXmlAttribute* modi_attr) {
    const TiXmlElement* node_second = node_first->FirstChildElement();
    if (!SNS_CHECK_AT(p_stSite, NULL != node_second,
                      "NULL != (node_second = node_first->FirstChildElement())", ""))
        return;
    for (; node_second; node_second = node_second->NextSiblingElement()) {
        SNS_DBG_AT(p_stSite, "modi_attr->Name()(%s), modi_attr->Value()(%s)\n", modi_attr->Name(),
                   modi_attr->Value());
        updateStyleTab(&p_objStyle, node_second->Value(), node_second->Attribute("tab_key"),
                       node_second->FirstChildElement());
        SNS_DBG_AT(p_stSite, "modi_attr->Name()(%s), modi_attr->Value()(%s)\n", modi_attr->Name(),
                   modi_attr->Value());
    }
}

}  // namespace

int mergeStyle(const ModuleConfig* p_pstModuleConfig, char** p_pszUIStyle,
               const char* p_szStyleDiversity) {
    return mergeStyle(p_pstModuleConfig, p_pszUIStyle, p_szStyleDiversity, nullptr, nullptr);
}

int mergeStyle(const ModuleConfig* p_pstModuleConfig, char** p_pszUIStyle,
               const char* p_szStyleDiversity, bool* p_pbParsed, bool* p_pbPrinted) {
    if (p_pbParsed) *p_pbParsed = false;
    if (p_pbPrinted) *p_pbPrinted = false;
    if (!p_pszUIStyle) return SNS_SUCCESS;
    const char* szDetail = p_pstModuleConfig ? p_pstModuleConfig->szDetail : "";
    char** ui_style = p_pszUIStyle;
    TiXmlDocument doc_style;
    const bool bStyle = SNS_CHECK(xml_load_mem(doc_style, *ui_style),
                                  "doc_style.LoadMem(*ui_style, TIXML_ENCODING_UTF8)", "");
    TiXmlDocument doc_style_div;
    SNS_CHECK(xml_load_mem(doc_style_div, p_szStyleDiversity),
              "doc_style_div.LoadMem(ui_styleDiversity, TIXML_ENCODING_UTF8)", "");
    if (p_pbParsed) *p_pbParsed = bStyle;

    const SnsSite stSite = SNS_SITE;
    const TiXmlElement* node_first = doc_style_div.RootElement();
    if (SNS_CHECK(NULL != node_first, "NULL != (node_first = doc_style_div.RootElement())", "")) {
        for (; node_first; node_first = node_first->NextSiblingElement()) {
            // The first condition that holds applies the rule, once.
            const TiXmlAttribute* modi_attr = applyingAttribute(stSite, node_first, szDetail);
            if (modi_attr) applyRule(stSite, doc_style, node_first, modi_attr);
        }
    }

    // The style text is the merged document as the library prints it. The copy
    // in /tmp is for the host to look at; nothing is read back from there, where
    // any local process could have put its own text.
    const std::string strMerged = xml_get_string(doc_style);
    SNS_INFO_C(SNS_COLOR_MAGENTA, "%s\n", strMerged.c_str());
    const std::string strPath = sns_path(kMergeFile);
    // What cut merges left is no one's text; only this writer's names are touched.
    merge_file_leftovers(stSite, strPath);
    const int nErr = merge_file_save(strPath, strMerged);
    SNS_CHECK(0 == nErr, "0 == merge_file_save(\"/tmp/merge_style.xml\", strMerged)",
              "%s: %s; the merged style is used from memory\n", strPath.c_str(), strerror(nErr));
    // A failed resize keeps the style as it was before the merge. The zero
    // bytes behind the text let it be parsed again where it lies.
    xml_forget_printed(*ui_style);
    if (text_resize(ui_style, (INT64)(strMerged.size() + XML_PRINTED_PAD - 1))) {
        memcpy(*ui_style, strMerged.data(), strMerged.size());
        if (p_pbPrinted) *p_pbPrinted = true;
    }
    return SNS_SUCCESS;
}

int updateStyleTab(TiXmlDocument* p_pDocStyle, const char* p_szOperation, const char* p_szTabKey,
                   const TiXmlElement* p_pNewTab) {
    TiXmlElement* pRoot = p_pDocStyle ? p_pDocStyle->RootElement() : nullptr;
    TiXmlElement* tab_node = pRoot ? pRoot->FirstChildElement() : nullptr;
    if (!SNS_CHECK(NULL != tab_node,
                   "NULL != (tab_node = doc_style->RootElement()->FirstChildElement())", ""))
        return SNS_SUCCESS;
    if (!p_szOperation || !p_szTabKey) return SNS_SUCCESS;
    for (; tab_node; tab_node = tab_node->NextSiblingElement()) {
        const char* szKey = tab_node->Attribute("key");
        if (szKey && 0 == strcmp(szKey, p_szTabKey)) break;
    }
    if (!tab_node) return SNS_SUCCESS;

    const bool bModify = 0 == strcmp(p_szOperation, "Modify");
    const bool bAddAfter = 0 == strcmp(p_szOperation, "AddAfter");
    if ((bModify || bAddAfter) &&
        !SNS_CHECK(NULL != p_pNewTab, "NULL != p_pNewTab",
                   "operation(%s) tab_key(%s) without a new tab\n", p_szOperation, p_szTabKey))
        return SNS_SUCCESS;
    if (bModify || bAddAfter) pRoot->InsertAfterChild(tab_node, *p_pNewTab);
    if (bModify || 0 == strcmp(p_szOperation, "Delete")) pRoot->RemoveChild(tab_node);
    return SNS_SUCCESS;
}
