// Every failed check whose text is written beside its condition (SNS_CHECK)
// against the one list of texts that the module's output pins; every other
// check prints its own condition (SNS_ASSERT). A new or changed pinned text
// shows here first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pinned = std::pair<std::string, std::string>;  // unit file under src/, text

// The texts that reports, logs and host tools know these checks by.
const std::vector<Pinned> kPinned = {
    {"config/SensorConfig.cpp",
     "p_objModuleConfigure.getDetail().size() < sizeof(p_stSysConf->moduleConfig.szDetail)"},
    {"config/SensorConfig.cpp",
     "p_objModuleConfigure.getParameters().size() < "
     "sizeof(p_stSysConf->moduleConfig.szParameters)"},
    {"config/SensorConfig.cpp",
     "SystemInfoParser::parseMachineInfo(\"/mnt/mtd/code/factory_setting/machineinfo.ini\", "
     "machineInfo)"},
    {"config/SensorConfig.cpp",
     "DEVICE_TYPE_CAMERA == p_stSysConf->nDeviceType || DEVICE_TYPE_DOME == "
     "p_stSysConf->nDeviceType"},
    {"config/SensorConfig.cpp",
     "loadFromFile(strStyleFileName.c_str(), p_stSysConf->szUIStyle, "
     "getFileLen(strStyleFileName.c_str())) > 0"},
    {"config/SensorConfig.cpp",
     "loadFromFile(strStyleDivFileName.c_str(), ui_styleDiversity, "
     "getFileLen(strStyleDivFileName.c_str())) > 0"},
    {"controller/Lifecycle.cpp", "(u64)(nSchemeSum + 1) * m_nKeyValSum rows can be allocated"},
    {"controller/Lifecycle.cpp", "SNS_SUCCESS == setVersion(m_nVersion)"},
    {"controller/Lifecycle.cpp", "m_pSensorThread->start()"},
    {"controller/Lifecycle.cpp", "m_pSensorThread->stop()"},
    {"controller/ModeScheme.cpp", "0 == p_nMode || 1 == p_nMode"},
    {"controller/ModeScheme.cpp", "p_nScheme >= 0 && (u32)p_nScheme <= g_stSysConf.nSchemeSum"},
    {"controller/ParamApply.cpp", "NULL != p_pKeyval"},
    {"controller/ParamApply.cpp",
     "-1 != findFromKeyCmdMap(m_pKeyCmdMap, p_pKeyval[i].key, stKeyCmdTmp)"},
    {"controller/SchemeEngine.cpp",
     "SNS_SUCCESS == setParameters(m_ppUserKeyVal[m_nCurScheme], m_nKeyValSum, true)"},
    {"controller/SingleKey.cpp", "SNS_SUCCESS == doIaCmd(p_nKey, IA_CMD_OPT_GET, &p_nVal)"},
    {"controller/SingleKey.cpp", "-1 != nPos"},
    {"controller/TextApi.cpp",
     "SNS_SUCCESS == keyval_correct(m_ppUserKeyVal[m_nCurScheme], m_nKeyValSum)"},
    {"controller/VideoHandlers.cpp", "SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)"},
    {"controller/VideoHandlers.cpp", "SNS_SUCCESS == notifyToVideo(p_nKey, nMirror)"},
    {"controller/VideoHandlers.cpp", "SNS_SUCCESS == notifyToVideo(IA_CMD_UI_MIRROR, nMirror)"},
    {"controller/VideoHandlers.cpp", "SNS_SUCCESS == notifyToVideo(p_nKey, nBeaway)"},
    {"controller/VideoHandlers.cpp", "SNS_SUCCESS == notifyToVideo(p_nKey, *(u32*)p_pVal)"},
    {"keyval/KeyValCorrect.cpp", "NULL != p_pKeyval"},
    {"keyval/KeyValCorrect.cpp",
     "SNS_SUCCESS == ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, "
     "(void*)(&dnaCmdList))"},
    {"keyval/KeyValCorrect.cpp", "-1 != index"},
    {"keyval/KeyValCorrect.cpp",
     "SNS_SUCCESS == ia_ioctrl((ia_cmd_e)p_pKeyval[index].key, IA_CMD_OPT_CORRECT_PARAM, "
     "&p_pKeyval[index].value)"},
    {"keyval/KeyValText.cpp", "NULL != p_pKeyval"},
    {"persist/AtomicFile.cpp", "file.open(file_name, TXFile::modeWrite | TXFile::modeTruncate)"},
    {"persist/AtomicFile.cpp", "file.sync()"},
    {"persist/AtomicFile.cpp", "TXFile::rename(tmp_name, file_name)"},
    {"persist/ParamFile.cpp", "nSize == sizeof(KeyVal)*p_nKeyValSum"},
    {"persist/ParamFile.cpp", "file.open(file_name)"},
    {"persist/ParamFile.cpp", "nSize == sizeof(KeyVal)*p_nKeyValNum"},
    {"persist/WholeFile.cpp", "file_len == (nSize=file.write(data, file_len))"},
    {"persist/WholeFile.cpp", "file.open(file_name)"},
    {"style/DnaStyle.cpp", "dnaCmdList.cmd_cnt <= IA_DNA_CMD_MAX"},
    {"style/DnaStyle.cpp",
     "0 <= dnaParamList.valid_index_num && dnaParamList.valid_index_num <= IA_DNA_INDEX_MAX"},
    {"style/DnaStyle.cpp",
     "SNS_SUCCESS == ia_ioctrl(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, "
     "(void*)(&dnaCmdList))"},
    {"style/DnaStyle.cpp", "objStyleXmlDoc.LoadMem(szStyle, TIXML_ENCODING_UTF8)"},
    {"style/DnaStyle.cpp",
     "SNS_SUCCESS == ia_ioctrl((ia_cmd_e)dnaCmdList.cmd_list[i], IA_CMD_OPT_GET_PARAM_RNAGE, "
     "(void*)(&dnaParamList))"},
    {"style/DnaStyle.cpp",
     "SNS_SUCCESS == doDnaStyle(objStyleXmlDoc.RootElement(), dnaCmdList.cmd_list[i], "
     "&dnaParamList)"},
    {"style/FactoryData.cpp", "objDnaStyleDoc.LoadMem(strDnaStyle.c_str(), TIXML_ENCODING_UTF8)"},
    {"style/FactoryData.cpp", "*p_pnKeyValNum + nSurplus <= p_nCapacity"},
    {"style/StyleMerge.cpp", "NULL != (node_second = node_first->FirstChildElement())"},
    {"style/StyleMerge.cpp", "doc_style.LoadMem(*ui_style, TIXML_ENCODING_UTF8)"},
    {"style/StyleMerge.cpp", "doc_style_div.LoadMem(ui_styleDiversity, TIXML_ENCODING_UTF8)"},
    {"style/StyleMerge.cpp", "NULL != (node_first = doc_style_div.RootElement())"},
    {"style/StyleMerge.cpp", "0 == merge_file_save(\"/tmp/merge_style.xml\", strMerged)"},
    {"style/StyleMerge.cpp", "NULL != (tab_node = doc_style->RootElement()->FirstChildElement())"},
    {"style/StyleMerge.cpp", "NULL != p_pNewTab"},
    {"style/TextBuffer.cpp", "p_nLen <= SNS_TEXT_MAX_LEN"},
    {"style/TextBuffer.cpp", "NULL != (text = calloc(len + 1, 1))"},
    {"style/TextBuffer.cpp", "NULL != (text = realloc(*p_pszText, len + 1))"},
};

// The arguments of the call whose '(' is at p_nOpen, split at the top level.
std::vector<std::string> callArguments(const std::string& p_strSource, size_t p_nOpen) {
    // Starting with one empty argument means that a call with nothing between its parentheses
    // returns one empty text, and that back() is valid from the first character on.
    std::vector<std::string> vecArgs(1);
    // Counts only brackets opened inside the call. The one at p_nOpen is left out, so its partner
    // is met at depth 0.
    int nDepth = 0;
    for (size_t i = p_nOpen + 1; i < p_strSource.size(); ++i) {
        const char c = p_strSource[i];
        // A quoted literal is copied as a whole, so commas and brackets inside it neither split an
        // argument nor change the depth. Many pinned texts contain both, for example
        // "setParameters(a, b, true)" written as a string.
        if (c == '"' || c == '\'') {
            const size_t nStart = i;
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal.
            for (++i; i < p_strSource.size() && p_strSource[i] != c; ++i)
                if (p_strSource[i] == '\\') ++i;
            // Here i stands on the closing quote, which the + 1 includes. If the source ends
            // inside the literal, substr stops at the end of the text and the outer loop ends as
            // well.
            vecArgs.back() += p_strSource.substr(nStart, i - nStart + 1);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++nDepth;
        if (c == ')' || c == ']' || c == '}') {
            // The depth is tested before it is lowered: 0 means this bracket closes the call
            // itself, while a deeper one is counted down and then appended below like other text.
            // For f(g(a, b), c) the first ')' is met at depth 1 and the second at 0, which gives
            // "g(a, b)" and " c".
            if (0 == nDepth--) return vecArgs;
        }
        // The separating comma is dropped, but blanks and line breaks around an argument stay in
        // it.
        if (c == ',' && 0 == nDepth)
            vecArgs.emplace_back();
        else
            vecArgs.back() += c;
    }
    // Reached when the call is never closed. The empty list then fails the argument count check in
    // pinnedInSources.
    return {};
}

// The text of adjacent string literals, as the compiler joins them.
std::string literalText(const std::string& p_strArg) {
    // Keeps only what stands between quotes, so the blanks and line breaks between the pieces of a
    // split literal vanish: "a < " followed on the next line by "b" gives a < b.
    std::string strText;
    bool bInside = false;
    for (size_t i = 0; i < p_strArg.size(); ++i) {
        const char c = p_strArg[i];
        if (c == '"') {
            bInside = !bInside;
        } else if (bInside && c == '\\' && i + 1 < p_strArg.size()) {
            // Taking the escaped character here keeps an escaped quote from toggling bInside. Only
            // \n is translated; after another backslash the character stands for itself, so \"
            // gives a plain quote, as it does in the compiled strings of kPinned.
            const char cNext = p_strArg[++i];
            strText += cNext == 'n' ? '\n' : cNext;
        } else if (bInside) {
            strText += c;
        }
    }
    return strText;
}

// The cast is needed because isalnum is undefined for negative values, which a signed char gives
// for bytes above 127.
bool identifierChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

// Collects a pair of unit path and text for each SNS_CHECK and SNS_CHECK_AT found under the source
// root. The search is purely textual, so a call written in a comment counts too. A text used at
// two places is returned twice.
std::vector<Pinned> pinnedInSources() {
    namespace fs = std::filesystem;
    // SENSOR_SOURCE_DIR has to be a macro that the build supplies, naming the directory that the
    // unit paths in kPinned are relative to.
    const fs::path root(SENSOR_SOURCE_DIR);
    std::vector<Pinned> vecFound;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // Headers are passed over, so what they write with these macro names is not collected.
        if (entry.path().extension() != ".cpp") continue;
        // A file that cannot be read gives an empty source and no error here; its pinned texts
        // then turn up as missing in the test.
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string strSource = ss.str();
        // Forward slashes on every platform, so the path matches keys such as
        // "config/SensorConfig.cpp".
        const std::string strUnit = entry.path().lexically_relative(root).generic_string();
        // The parenthesis belongs to the searched text, so looking for the first form does not
        // also hit the second.
        for (const char* szForm : {"SNS_CHECK(", "SNS_CHECK_AT("}) {
            const std::string strForm(szForm);
            // The text follows the condition, and the site where one is handed.
            const size_t nText = strForm == "SNS_CHECK(" ? 1 : 2;
            for (size_t n = strSource.find(strForm); n != std::string::npos;
                 n = strSource.find(strForm, n + 1)) {
                // Skips a longer name that merely ends in the searched one.
                if (n > 0 && identifierChar(strSource[n - 1])) continue;
                // The form ends in its parenthesis, so the last index of the match is the '(' that
                // callArguments expects: a 10-character "SNS_CHECK(" found at 100 has it at 109.
                const std::vector<std::string> vecArgs =
                    callArguments(strSource, n + strForm.size() - 1);
                EXPECT_GT(vecArgs.size(), nText) << strUnit << " at offset " << n;
                // EXPECT_GT records a failure but does not stop the loop, so the index still needs
                // its own guard.
                if (vecArgs.size() > nText)
                    vecFound.emplace_back(strUnit, literalText(vecArgs[nText]));
            }
        }
    }
    return vecFound;
}

// Compares both lists as sorted multisets, in both directions. Repeats count: a text found twice
// in a unit but pinned once leaves one extra row.
TEST(PinnedCheckTest, EveryWrittenCheckTextIsAPinnedOne) {
    std::vector<Pinned> vecFound = pinnedInSources();
    std::vector<Pinned> vecWanted = kPinned;
    // set_difference requires both ranges to be sorted in the same order.
    std::sort(vecFound.begin(), vecFound.end());
    std::sort(vecWanted.begin(), vecWanted.end());
    std::vector<Pinned> vecExtra, vecMissing;
    std::set_difference(vecFound.begin(), vecFound.end(), vecWanted.begin(), vecWanted.end(),
                        std::back_inserter(vecExtra));
    std::set_difference(vecWanted.begin(), vecWanted.end(), vecFound.begin(), vecFound.end(),
                        std::back_inserter(vecMissing));
    // Unit and text are compared together, so a check moved to another unit is reported twice, as
    // extra under its new path and as missing under the old one.
    for (const Pinned& stRow : vecExtra)
        ADD_FAILURE() << stRow.first << ": \"" << stRow.second
                      << "\" is not a pinned text: use SNS_ASSERT, which prints the condition";
    for (const Pinned& stRow : vecMissing)
        ADD_FAILURE() << stRow.first << ": pinned \"" << stRow.second << "\" is no longer printed";
}

}  // namespace
