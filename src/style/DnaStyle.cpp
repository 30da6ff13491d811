// The dynamic style: the UI style with the defaults and the choices that the
// ISP library reports for its dynamic parameters.
#define SNS_UNIT "SensorFile.cpp"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "SensorFile.h"
#include "TinyXml.h"
#include "diag/SensorReport.h"
#include "ia_ctrl.h"
#include "style/XmlParse.h"

namespace {

// The record holds room for IA_DNA_INDEX_MAX indexes, whatever its count says.
int validIndexCount(const ia_dynamic_params_attr_st* p_pstAttr) {
    const int nCount = p_pstAttr->valid_index_num;
    if (nCount < 0) return 0;
    return nCount > IA_DNA_INDEX_MAX ? IA_DNA_INDEX_MAX : nCount;
}

bool isValidIndex(const ia_dynamic_params_attr_st* p_pstAttr, long p_nIndex) {
    const int nCount = validIndexCount(p_pstAttr);
    for (int i = 0; i < nCount; ++i)
        if (p_pstAttr->valid_index[i] == p_nIndex) return true;
    return false;
}

// The list has room for IA_DNA_CMD_MAX commands, whatever its count says.
int listedCount(const SnsSite& p_stSite, const ia_dynamic_params_cmds_st& dnaCmdList) {
    const int nCount = dnaCmdList.cmd_cnt;
    if (!SNS_CHECK_AT(p_stSite, nCount <= IA_DNA_CMD_MAX, "dnaCmdList.cmd_cnt <= IA_DNA_CMD_MAX",
                      "cmd_cnt(%d), the list holds %d\n", nCount, IA_DNA_CMD_MAX))
        return IA_DNA_CMD_MAX;
    return nCount;
}

void checkIndexCount(const SnsSite& p_stSite, const ia_dynamic_params_attr_st& dnaParamList,
                     u32 p_nCmd) {
    SNS_CHECK_AT(p_stSite, dnaParamList.valid_index_num == validIndexCount(&dnaParamList),
                 "0 <= dnaParamList.valid_index_num && dnaParamList.valid_index_num <= "
                 "IA_DNA_INDEX_MAX",
                 "cmd(%u) valid_index_num(%d), %d taken\n", p_nCmd, dnaParamList.valid_index_num,
                 validIndexCount(&dnaParamList));
}

// Where each listed command's own walk of the style would rewrite, found in
// one walk for all of them: a match is not searched inside for its command,
// but it still is for the others, as their own walks would.
class DnaMatches {
  public:
    DnaMatches(TiXmlElement* p_pRoot, const ia_dynamic_params_cmds_st& p_stList, int p_nCount)
        : m_stList(p_stList), m_nCount(p_nCount) {
        static_assert(IA_DNA_CMD_MAX <= 32, "one bit a listed command");
        // A count of 0 or below lists nothing; listedCount keeps it within the list.
        const uint32_t nAll = p_nCount > 0 ? ~0u >> (32 - p_nCount) : 0;
        if (p_pRoot && nAll) collect(p_pRoot, nAll, 0);
    }
    ~DnaMatches() {
        while (Match* pMatch = m_pFirst) {
            m_pFirst = pMatch->pNext;
            delete pMatch;
        }
    }
    DnaMatches(const DnaMatches&) = delete;
    DnaMatches& operator=(const DnaMatches&) = delete;

    // What doDnaStyle on the root gives for listed command p_nEntry, applied
    // to its matches alone. While no match lies inside another command's,
    // no rewrite can remove an element that another command still has to
    // visit, so the walks' order of effects is kept; otherwise the command
    // walks the whole style itself.
    int apply(int p_nEntry, TiXmlElement* p_pRoot, const ia_dynamic_params_attr_st* p_pstAttr) {
        const int nCmd = static_cast<int>(m_stList.cmd_list[p_nEntry]);
        if (m_bNested) return doDnaStyle(p_pRoot, nCmd, p_pstAttr);
        for (const Match* pMatch = m_pFirst; pMatch; pMatch = pMatch->pNext) {
            if (pMatch->nEntry != p_nEntry) continue;
            if (SNS_SUCCESS != doDnaStyle(pMatch->pElement, nCmd, p_pstAttr)) return -1;
        }
        return SNS_SUCCESS;
    }

  private:
    // Matches in document order. A style has few, so each is allocated on
    // its own: a list needs none of a vector's growth code.
    struct Match {
        int nEntry;
        TiXmlElement* pElement;
        Match* pNext;
    };

    // p_nSearching: the listed commands still searching below here;
    // p_nMatchedAbove: those that matched an element above this one.
    void collect(TiXmlElement* p_pElement, uint32_t p_nSearching, uint32_t p_nMatchedAbove) {
        uint32_t nMatched = 0;
        if (const char* szId = p_pElement->Attribute("id")) {
            const long nId = strtol(szId, nullptr, 10);
            for (int i = 0; i < m_nCount; ++i)
                if ((p_nSearching >> i & 1) && nId == static_cast<int>(m_stList.cmd_list[i])) {
                    nMatched |= 1u << i;
                    *m_ppEnd = new Match{i, p_pElement, nullptr};
                    m_ppEnd = &(*m_ppEnd)->pNext;
                }
        }
        if (nMatched && p_nMatchedAbove) m_bNested = true;
        p_nSearching &= ~nMatched;
        if (!p_nSearching) return;
        for (TiXmlElement* pChild = p_pElement->FirstChildElement(); pChild;
             pChild = pChild->NextSiblingElement())
            collect(pChild, p_nSearching, p_nMatchedAbove | nMatched);
    }

    const ia_dynamic_params_cmds_st& m_stList;
    const int m_nCount;
    bool m_bNested = false;
    Match* m_pFirst = nullptr;
    Match** m_ppEnd = &m_pFirst;
};

}  // namespace

int getDnaStyle(const char* p_szStyle, std::string& p_strDnaStyle) {
    ia_dynamic_params_cmds_st dnaCmdList;
    memset(&dnaCmdList, 0, sizeof(dnaCmdList));
    SNS_CHECK(SNS_SUCCESS == ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET,
                                       static_cast<void*>(&dnaCmdList)),
              "SNS_SUCCESS == ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, "
              "(void*)(&dnaCmdList))",
              "");
    TiXmlDocument objStyleXmlDoc;
    SNS_CHECK(xml_load_mem(objStyleXmlDoc, p_szStyle),
              "objStyleXmlDoc.LoadMem(szStyle, TIXML_ENCODING_UTF8)", "");
    SNS_DBG("dnaCmdList.cmd_cnt(%d)\n", dnaCmdList.cmd_cnt);
    const int nCount = listedCount(SNS_SITE, dnaCmdList);
    DnaMatches objMatches(objStyleXmlDoc.RootElement(), dnaCmdList, nCount);
    for (int i = 0; i < nCount; ++i) {
        const u32 nCmd = dnaCmdList.cmd_list[i];
        SNS_DBG("dnaCmdList.cmd_list[%d] = cmd(%d)\n", i, static_cast<int>(nCmd));
        ia_dynamic_params_attr_st dnaParamList;
        memset(&dnaParamList, 0, sizeof(dnaParamList));
        // Without its range the command keeps the style's own default and choices.
        if (!SNS_CHECK(
                SNS_SUCCESS == ia_ioctrl(static_cast<ia_cmd_e>(nCmd), IA_CMD_OPT_GET_PARAM_RNAGE,
                                         static_cast<void*>(&dnaParamList)),
                "SNS_SUCCESS == ia_ioctrl((ia_cmd_e)dnaCmdList.cmd_list[i], "
                "IA_CMD_OPT_GET_PARAM_RNAGE, (void*)(&dnaParamList))",
                ""))
            continue;
        checkIndexCount(SNS_SITE, dnaParamList, nCmd);
        SNS_CHECK(SNS_SUCCESS == objMatches.apply(i, objStyleXmlDoc.RootElement(), &dnaParamList),
                  "SNS_SUCCESS == doDnaStyle(objStyleXmlDoc.RootElement(), "
                  "dnaCmdList.cmd_list[i], &dnaParamList)",
                  "");
    }
    p_strDnaStyle = xml_get_string(objStyleXmlDoc);
    return SNS_SUCCESS;
}

int doDnaStyle(TiXmlElement* p_pElement, int p_nCmd, const ia_dynamic_params_attr_st* p_pstAttr) {
    if (!p_pElement || !p_pstAttr) return SNS_SUCCESS;
    const char* szId = p_pElement->Attribute("id");
    if (szId && strtol(szId, nullptr, 10) == p_nCmd) {
        SNS_DBG("_________________cmd(%d) default(%d)__________________\n", p_nCmd,
                p_pstAttr->default_value);
        p_pElement->SetAttribute("value", p_pstAttr->default_value);
        TiXmlElement* pNext = nullptr;
        for (TiXmlElement* pChoice = p_pElement->FirstChildElement(); pChoice; pChoice = pNext) {
            pNext = pChoice->NextSiblingElement();
            const char* szIndex = pChoice->Attribute("index");
            if (!szIndex) return -1;
            if (isValidIndex(p_pstAttr, strtol(szIndex, nullptr, 10))) continue;
            SNS_DBG("_________________delete comboitem(%s)__________________\n", szIndex);
            p_pElement->RemoveChild(pChoice);
        }
        // Choices may carry ids of their own; they are not parameters.
        return SNS_SUCCESS;
    }
    for (TiXmlElement* pChild = p_pElement->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement())
        if (SNS_SUCCESS != doDnaStyle(pChild, p_nCmd, p_pstAttr)) return -1;
    return SNS_SUCCESS;
}
