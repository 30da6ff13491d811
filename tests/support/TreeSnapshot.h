// What a folder holds, for tests that show a refused request changed nothing.
#ifndef TREESNAPSHOT_H
#define TREESNAPSHOT_H

#include <map>
#include <string>

// Every regular file under the folder, by its path relative to it, and its bytes.
std::map<std::string, std::string> snapshotTree(const std::string& p_strDir);

#endif
