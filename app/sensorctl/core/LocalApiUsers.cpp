// The owner's edit of the users file: one client's at a time, so that two
// edits made together both stay.
#include "LocalApi.h"

namespace sensorctl {

Result<Done> LocalApi::changeUser(const UserChange& p_stChange) {
    std::lock_guard<std::mutex> guard(m_mtxUsers);
    if (!m_fnUsers) return refusal<Done>(failure("user", because(Why::NoUsers)));
    if (const std::optional<std::string> optWhy = m_fnUsers(p_stChange))
        return refusal<Done>(failure("user", said(*optWhy)));
    return success(Done{});
}

}  // namespace sensorctl
