// The host's parameter lists as text: pair lists in, id lists answered.
#define SNS_UNIT "ISensorController.cpp"

#include <stdio.h>
#include <stdlib.h>

#include <string_view>

#include "ISensorController.h"
#include "controller/ControllerOps.h"
#include "SensorKeyVal.h"
#include "StringHandler.h"
#include "controller/HostCall.h"
#include "diag/SensorReport.h"

bool ISensorController::parseSensorParameter(const std::string& p_strIds,
                                             std::vector<std::string>& p_vecParts) {
    if (p_strIds.empty() || p_strIds[0] != '(') return false;
    // Searched as a view: the library then imports no std::string::find.
    size_t nClose = std::string_view(p_strIds).find(')');
    if (nClose == std::string::npos || nClose != p_strIds.size() - 1 || p_strIds.size() < 3)
        return false;
    StringHandler::split(p_strIds.substr(1, p_strIds.size() - 2), p_vecParts, ",");
    return !p_vecParts.empty();
}

int ISensorController::setParameters(const std::string& p_strParameters, bool p_bCache) {
    SNS_HOST_CALL(objCall);
    if (objCall.refused()) return -1;
    // Refused before the lock and unread, so that an oversized list costs nothing.
    if (!SNS_ASSERT(p_strParameters.size() <= KEYVAL_TEXT_MAX,
                    "pair list of %zu bytes refused, at most %d: nothing applied\n",
                    p_strParameters.size(), KEYVAL_TEXT_MAX))
        return -1;
    TXMutexManager objGuard(ops::hostMutex(*this), __FILE__, __LINE__);
    SNS_DBG("p_Parameters1111111111(%s)\n", p_strParameters.c_str());
    // Before init and after uinit there is no work array to read into.
    if (!m_pstKeyValTmp) {
        SNS_WARN("controller not initialised, pair list not applied\n");
        return -1;
    }
    u32 nNum = 0;
    // Applying the part that fits would leave the host's change half done.
    if (!SNS_ASSERT(SNS_SUCCESS ==
                        keyval_str2st(p_strParameters.c_str(), m_pstKeyValTmp, &nNum, m_nKeyValSum),
                    "pair list of more than %u pairs refused: nothing applied\n", m_nKeyValSum))
        return -1;
    return setParameters(m_pstKeyValTmp, nNum, p_bCache);
}

// Takes no lock of its own: each getParameter locks for its one key.
bool ISensorController::getParameters(const std::string& p_strIds, std::string& p_strOut) {
    SNS_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    if (!SNS_ASSERT(p_strIds.size() <= KEYVAL_TEXT_MAX,
                    "id list of %zu bytes refused, at most %d: nothing read\n", p_strIds.size(),
                    KEYVAL_TEXT_MAX))
        return false;
    std::vector<std::string> vecIds;
    if (!parseSensorParameter(p_strIds, vecIds)) {
        printf("%s%d getParameters fail p_strIds = %s \n", SNS_UNIT, __LINE__, p_strIds.c_str());
        return false;
    }
    p_strOut.clear();
    for (const std::string& strId : vecIds) {
        int nKey = (int)strtol(strId.c_str(), NULL, 10);
        int nVal = 0;
        if (!getParameter(nKey, nVal)) continue;
        KeyVal stPair = {(u32)nKey, (u32)nVal};
        keyval_st2str(p_strOut, &stPair, 1);
    }
    return true;
}

bool ISensorController::getAllParameters(std::string& p_strOut) {
    SNS_LOCKED_HOST_CALL(objCall);
    if (objCall.refused()) return false;
    KeyVal* pRow = ops::schemeRow(*this, m_nCurScheme);
    if (!pRow) {
        SNS_WARN("no scheme in force, m_nCurScheme(%d), nothing exported\n", m_nCurScheme);
        return false;
    }
    // The corrected values stay in the row, so later reads answer them too.
    SNS_CHECK(SNS_SUCCESS == keyval_correct(pRow, m_nKeyValSum),
              "SNS_SUCCESS == keyval_correct(m_ppUserKeyVal[m_nCurScheme], m_nKeyValSum)", "");
    keyval_st2str(p_strOut, pRow, m_nKeyValSum);
    SNS_DBG("current scheme: %d\n%s\n", m_nCurScheme, p_strOut.c_str());
    return true;
}
