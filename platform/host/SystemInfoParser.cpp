/*
 * Reads a small key-value text file into a machine record. The text is loaded whole and split at
 * line ends, then each line is trimmed, filtered and cut in two. The values gather in a local
 * record, which is copied to the caller's only once the device type has been found and converted.
 */
#include "SystemInfoParser.h"

#include <stdio.h>

#include <vector>

#include "HostNumber.h"
#include "SmallFile.h"
#include "StringHandler.h"

namespace {

// machineinfo.ini is a few lines; anything much bigger is not one.
const size_t kMaxFileSize = 64 * 1024;

// With '\r' among the blanks, lines that end in "\r\n" lose it after the split at '\n'.
const char* const kBlanks = " \t\r";

std::string trim(const std::string& p_str) {
    const size_t nFirst = p_str.find_first_not_of(kBlanks);
    if (nFirst == std::string::npos) return "";
    // For " ab " the first kept position is 1 and the last 2, so 2 - 1 + 1 = 2 characters remain.
    return p_str.substr(nFirst, p_str.find_last_not_of(kBlanks) - nFirst + 1);
}

std::string lowerCase(std::string p_str) {
    for (char& c : p_str)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return p_str;
}

bool fail(const char* p_szPath, const std::string& p_strWhy) {
    fprintf(stderr, "machineinfo: %s: %s\n", p_szPath ? p_szPath : "(null)", p_strWhy.c_str());
    return false;
}

}  // namespace

bool SystemInfoParser::parseMachineInfo(const char* p_szPath, MachineInfo& p_objInfo) {
    std::string strText, strError;
    if (!host_read_small_file(p_szPath, kMaxFileSize, strText, strError))
        return fail(p_szPath, strError);
    std::vector<std::string> vecLines;
    StringHandler::split(strText, vecLines, "\n");
    MachineInfo objRead;
    std::string strDeviceType;
    // Tells an absent key from one given with an empty value, which the text alone cannot.
    bool bDeviceType = false;
    for (const std::string& strRaw : vecLines) {
        const std::string strLine = trim(strRaw);
        if (strLine.empty() || strLine[0] == '#' || strLine[0] == ';' || strLine[0] == '[')
            continue;
        // The first '=' divides, so a value may hold more of them: "hardwarecode=a=b" gives "a=b".
        const size_t nEq = strLine.find('=');
        if (nEq == std::string::npos) continue;
        // A key given twice keeps its last value.
        const std::string strKey = lowerCase(trim(strLine.substr(0, nEq)));
        const std::string strValue = trim(strLine.substr(nEq + 1));
        if (strKey == "devicetype") {
            strDeviceType = strValue;
            bDeviceType = true;
        } else if (strKey == "hardwaremodel") {
            objRead.m_strHardwareModel = strValue;
        } else if (strKey == "hardwarecode") {
            objRead.m_strHardwareCode = strValue;
        }
    }
    if (!bDeviceType) return fail(p_szPath, "no devicetype");
    // Converted after the loop, so of repeated values only the last has to be a number.
    if (!host_parse_int(strDeviceType, objRead.m_nDeviceType))
        return fail(p_szPath, "devicetype \"" + strDeviceType + "\" is not a decimal number");
    p_objInfo = objRead;
    return true;
}
