/*
 * Keeps the name and password pairs of a device root in a text file and checks both parts by the
 * same rules on the way in and on the way out. editUsers is a read, change and write of the whole
 * file: loadUsers fills a map, one entry is set or erased, and saveUsers writes the map back in
 * name order. saveUsers checks nothing itself, so its caller must pass only pairs that went
 * through the two checks.
 */
#include "OnvifUsers.h"

#include <ctype.h>

#include <algorithm>

#include "RootFile.h"

namespace onvif {

std::string usersPath(const std::string& p_strRoot) { return p_strRoot + "/onvif_users"; }

bool checkUserName(const std::string& p_strName, std::string& p_strWhy) {
    // A name that starts with '-' reads as an option wherever it is typed.
    const bool bOk = !p_strName.empty() && p_strName.size() <= 32 && p_strName[0] != '-' &&
                     std::all_of(p_strName.begin(), p_strName.end(), [](unsigned char c) {
                         // isalnum is undefined for negative values, so bytes above 127 have to
                         // arrive as unsigned char.
                         return isalnum(c) || c == '.' || c == '_' || c == '-';
                     });
    if (!bOk)
        p_strWhy = "a user name is 1 to 32 letters, digits, '.', '_' or '-', not starting with '-'";
    return bOk;
}

bool checkPassword(const std::string& p_strPassword, std::string& p_strWhy) {
    // The length 3 keeps the NUL in the search set. Refusing line breaks also stops a password
    // from adding a second user's line to the file.
    const bool bOk = !p_strPassword.empty() && p_strPassword.size() <= 128 &&
                     p_strPassword.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
    if (!bOk) p_strWhy = "a password is 1 to 128 bytes on one line";
    return bOk;
}

bool loadUsers(const std::string& p_strRoot, Users& p_mapUsers, std::string& p_strError) {
    const std::string strPath = usersPath(p_strRoot);
    p_mapUsers.clear();
    std::string strText;
    const FileRead eRead = readRootFile(strPath, true, strText, p_strError);
    // Missing gives true with the map just cleared; Failed gives false with readRootFile's reason.
    if (eRead != FileRead::Read) return eRead == FileRead::Missing;
    bool bOk = true;
    size_t nLine = 0;
    for (size_t nPos = 0; bOk && nPos < strText.size();) {
        size_t nEnd = strText.find('\n', nPos);
        if (nEnd == std::string::npos) nEnd = strText.size();
        const std::string strLine = strText.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        ++nLine;
        if (strLine.empty()) continue;
        // Only the first colon splits, since a name cannot hold one: "ann:a:b" is user ann with
        // password "a:b".
        const size_t nColon = strLine.find(':');
        std::string strWhy;
        if (nColon == std::string::npos || !checkUserName(strLine.substr(0, nColon), strWhy) ||
            !checkPassword(strLine.substr(nColon + 1), strWhy)) {
            p_strError = strPath + " line " + std::to_string(nLine) + " is not name:password";
            bOk = false;
        } else {
            p_mapUsers[strLine.substr(0, nColon)] = strLine.substr(nColon + 1);
        }
    }
    // One bad line discards the users already read, so the caller never gets part of a list.
    if (!bOk) p_mapUsers.clear();
    return bOk;
}

bool saveUsers(const std::string& p_strRoot, const Users& p_mapUsers, std::string& p_strError) {
    const std::string strPath = usersPath(p_strRoot);
    std::string strText;
    for (const auto& user : p_mapUsers) strText += user.first + ":" + user.second + "\n";
    return writeRootFile(strPath, strText, p_strError);
}

std::optional<std::string> editUsers(const std::string& p_strRoot,
                                     const sensorctl::UserChange& p_stChange) {
    // The client checked these too, but the owner's file takes no one's word.
    std::string strWhy;
    if (!checkUserName(p_stChange.name, strWhy) ||
        (p_stChange.password && !checkPassword(*p_stChange.password, strWhy)))
        return strWhy;
    Users mapUsers;
    if (!loadUsers(p_strRoot, mapUsers, strWhy)) return strWhy;
    if (!p_stChange.password) {
        // erase gives 0 for an unknown name, and the file is then not rewritten.
        if (!mapUsers.erase(p_stChange.name)) return "no user " + p_stChange.name;
    } else {
        mapUsers[p_stChange.name] = *p_stChange.password;
    }
    if (!saveUsers(p_strRoot, mapUsers, strWhy)) return strWhy;
    return std::nullopt;
}

}  // namespace onvif
