// The users of one device root, for ONVIF and for the page's sign-in beyond
// loopback: "onvif_users" in the root, readable by its owner alone, one
// "name:password" line each. A UsernameToken digest is made from the password
// itself, so it cannot be kept as a hash.
#ifndef ONVIF_ONVIFUSERS_H
#define ONVIF_ONVIFUSERS_H

#include <map>
#include <optional>
#include <string>

#include "Api.h"

namespace onvif {

using Users = std::map<std::string, std::string>;

std::string usersPath(const std::string& p_strRoot);
// A missing file is no users. False with the reason for a file that others may
// read, that is not a regular file, or that does not read.
bool loadUsers(const std::string& p_strRoot, Users& p_mapUsers, std::string& p_strError);
// Replaces the file as a whole (a new file of mode 0600 renamed over it).
bool saveUsers(const std::string& p_strRoot, const Users& p_mapUsers, std::string& p_strError);

// Reads the file, applies the change and saves it; the reason when it could
// not. The caller keeps two edits from running at once.
std::optional<std::string> editUsers(const std::string& p_strRoot,
                                     const sensorctl::UserChange& p_stChange);

// Names of 1 to 32 letters, digits, '.', '_' or '-'; passwords of 1 to 128
// bytes without a line break or NUL. False with the reason.
bool checkUserName(const std::string& p_strName, std::string& p_strWhy);
bool checkPassword(const std::string& p_strPassword, std::string& p_strWhy);

}  // namespace onvif

#endif
