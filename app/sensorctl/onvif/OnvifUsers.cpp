#include "OnvifUsers.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace onvif {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

std::string failure(const std::string& p_strWhat, const std::string& p_strPath) {
    return p_strWhat + " " + p_strPath + ": " + strerror(errno);
}

bool writeAll(int p_fd, const std::string& p_strText) {
    size_t nDone = 0;
    while (nDone < p_strText.size()) {
        const ssize_t n = write(p_fd, p_strText.data() + nDone, p_strText.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        nDone += (size_t)n;
    }
    return true;
}

}  // namespace

std::string usersPath(const std::string& p_strRoot) { return p_strRoot + "/onvif_users"; }

bool checkUserName(const std::string& p_strName, std::string& p_strWhy) {
    // A name that starts with '-' reads as an option wherever it is typed.
    const bool bOk = !p_strName.empty() && p_strName.size() <= 32 && p_strName[0] != '-' &&
                     std::all_of(p_strName.begin(), p_strName.end(), [](unsigned char c) {
                         return isalnum(c) || c == '.' || c == '_' || c == '-';
                     });
    if (!bOk)
        p_strWhy = "a user name is 1 to 32 letters, digits, '.', '_' or '-', not starting with '-'";
    return bOk;
}

bool checkPassword(const std::string& p_strPassword, std::string& p_strWhy) {
    const bool bOk = !p_strPassword.empty() && p_strPassword.size() <= 128 &&
                     p_strPassword.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
    if (!bOk) p_strWhy = "a password is 1 to 128 bytes on one line";
    return bOk;
}

bool loadUsers(const std::string& p_strRoot, Users& p_mapUsers, std::string& p_strError) {
    const std::string strPath = usersPath(p_strRoot);
    p_mapUsers.clear();
    const int fd = open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        p_strError = failure("cannot read", strPath);
        return false;
    }
    struct stat st;
    std::string strText;
    bool bOk = fstat(fd, &st) == 0;
    if (!bOk) p_strError = failure("cannot read", strPath);
    if (bOk && !S_ISREG(st.st_mode)) {
        p_strError = strPath + " is not a regular file";
        bOk = false;
    }
    if (bOk && (st.st_mode & 077)) {
        p_strError = strPath +
                     " may be read by others: make it readable by its owner alone "
                     "(chmod 600)";
        bOk = false;
    }
    if (bOk && (size_t)st.st_size > kMaxFileBytes) {
        p_strError = strPath + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        bOk = false;
    }
    char aBuf[4096];
    for (ssize_t n; bOk && (n = read(fd, aBuf, sizeof aBuf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            p_strError = failure("cannot read", strPath);
            bOk = false;
        } else if (strText.size() + (size_t)n > kMaxFileBytes) {
            p_strError = strPath + " grew past " + std::to_string(kMaxFileBytes) + " bytes";
            bOk = false;
        } else {
            strText.append(aBuf, (size_t)n);
        }
    }
    close(fd);
    size_t nLine = 0;
    for (size_t nPos = 0; bOk && nPos < strText.size();) {
        size_t nEnd = strText.find('\n', nPos);
        if (nEnd == std::string::npos) nEnd = strText.size();
        const std::string strLine = strText.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        ++nLine;
        if (strLine.empty()) continue;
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
    if (!bOk) p_mapUsers.clear();
    return bOk;
}

bool saveUsers(const std::string& p_strRoot, const Users& p_mapUsers, std::string& p_strError) {
    const std::string strPath = usersPath(p_strRoot);
    const std::string strTemp = strPath + ".tmp";
    std::string strText;
    for (const auto& user : p_mapUsers) strText += user.first + ":" + user.second + "\n";
    unlink(strTemp.c_str());
    const int fd =
        open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        p_strError = failure("cannot create", strTemp);
        return false;
    }
    bool bOk = writeAll(fd, strText) && fsync(fd) == 0;
    if (!bOk) p_strError = failure("cannot write", strTemp);
    if (close(fd) != 0 && bOk) {
        p_strError = failure("cannot write", strTemp);
        bOk = false;
    }
    if (bOk && rename(strTemp.c_str(), strPath.c_str()) != 0) {
        p_strError = failure("cannot replace", strPath);
        bOk = false;
    }
    if (!bOk) unlink(strTemp.c_str());
    return bOk;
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
        if (!mapUsers.erase(p_stChange.name)) return "no user " + p_stChange.name;
    } else {
        mapUsers[p_stChange.name] = *p_stChange.password;
    }
    if (!saveUsers(p_strRoot, mapUsers, strWhy)) return strWhy;
    return std::nullopt;
}

}  // namespace onvif
