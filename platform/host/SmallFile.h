// Whole-file reading for the host's configuration parsers.
#ifndef SMALLFILE_H
#define SMALLFILE_H

#include <stddef.h>

#include <string>

// Reads a regular file of at most p_nMaxSize bytes into p_strText; false with
// the reason in p_strError (missing, unreadable, not a regular file, too big).
bool host_read_small_file(const char* p_szPath, size_t p_nMaxSize, std::string& p_strText,
                          std::string& p_strError);

#endif
