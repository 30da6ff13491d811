// Decimal numbers in the host's configuration files.
#ifndef HOSTNUMBER_H
#define HOSTNUMBER_H

#include <string>

// True when the whole text is an optional sign and decimal digits within the
// range of int.
bool host_parse_int(const std::string& p_strText, int& p_nValue);

#endif
