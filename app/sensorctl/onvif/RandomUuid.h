// Random (version 4) UUIDs, for the device's endpoint and each discovery message.
#ifndef ONVIF_RANDOMUUID_H
#define ONVIF_RANDOMUUID_H

#include <string>

namespace onvif {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case; empty when no random bytes are to be had.
std::string randomUuid();

}  // namespace onvif

#endif
