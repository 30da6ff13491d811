// The users file of a running owner, as it stands now: read again whenever the
// file changed, so that a user added or removed counts from the next request,
// whoever edited the file.
#ifndef ONVIF_LIVEUSERS_H
#define ONVIF_LIVEUSERS_H

#include <sys/stat.h>

#include <mutex>
#include <string>

#include "OnvifUsers.h"

namespace onvif {

class LiveUsers {
  public:
    LiveUsers(std::string p_strRoot, Users p_mapUsers);
    // Safe from any thread. A file that no longer reads is no users at all,
    // with its reason on standard error once: no one is let in on old rights.
    Users current();

  private:
    const std::string m_strRoot;
    std::mutex m_mutex;
    struct stat m_stSeen = {};
    Users m_mapUsers;
    bool m_bReported = false;
};

}  // namespace onvif

#endif
