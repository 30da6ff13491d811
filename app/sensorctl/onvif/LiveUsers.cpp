/*
 * Keeps the users in memory under a lock and, at each call, compares the file's stat with the last
 * one seen to decide whether to load them again.
 */
#include "LiveUsers.h"

#include <stdio.h>

namespace onvif {

namespace {

bool sameFile(const struct stat& p_stA, const struct stat& p_stB) {
    return p_stA.st_ino == p_stB.st_ino && p_stA.st_dev == p_stB.st_dev &&
           p_stA.st_size == p_stB.st_size && p_stA.st_mtim.tv_sec == p_stB.st_mtim.tv_sec &&
           p_stA.st_mtim.tv_nsec == p_stB.st_mtim.tv_nsec && p_stA.st_mode == p_stB.st_mode;
}

}  // namespace

LiveUsers::LiveUsers(std::string p_strRoot, Users p_mapUsers)
    : m_strRoot(std::move(p_strRoot)), m_mapUsers(std::move(p_mapUsers)) {
    stat(usersPath(m_strRoot).c_str(), &m_stSeen);
}

Users LiveUsers::current() {
    std::lock_guard<std::mutex> guard(m_mutex);
    struct stat stNow = {};
    stat(usersPath(m_strRoot).c_str(), &stNow);
    if (sameFile(stNow, m_stSeen)) return m_mapUsers;
    std::string strError;
    Users mapUsers;
    if (loadUsers(m_strRoot, mapUsers, strError)) {
        m_bReported = false;
    } else if (!m_bReported) {
        fprintf(stderr, "sensorctl: %s; no user is let in until it is mended\n", strError.c_str());
        m_bReported = true;
    }
    // This stat was taken before the load, so an edit made during it still shows as a difference
    // next time. It is kept after a failure too, so a broken file is not loaded again until it
    // changes.
    m_stSeen = stNow;
    m_mapUsers = std::move(mapUsers);
    return m_mapUsers;
}

}  // namespace onvif
