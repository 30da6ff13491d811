// HTTP Digest with the root's users at the few paths that players and ONVIF
// clients fetch themselves (the picture), beside the page's sign-in: such a
// client has no page session to show. The nonces and their counts are those
// of the ONVIF services' checker; the paths let no one into anything else.
#ifndef DIGESTDOOR_H
#define DIGESTDOOR_H

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WebServer.h"

namespace onvif {
class HttpDigest;
}

class DigestDoor {
  public:
    using Users = std::map<std::string, std::string>;  // name: password
    static const char kRealm[];

    // p_fnUsers is asked at each request, so a removed user is refused at
    // once; p_fnNow gives the seconds the nonces age by.
    DigestDoor(std::vector<std::string> p_vecPaths, std::function<Users()> p_fnUsers,
               std::function<int64_t()> p_fnNow = steadySeconds);
    ~DigestDoor();
    DigestDoor(const DigestDoor&) = delete;
    DigestDoor& operator=(const DigestDoor&) = delete;

    bool covers(const RawRequest& p_req) const;
    // True lets the request in; false leaves the 401 with its challenge in p_res.
    bool admit(const RawRequest& p_req, RawResponse& p_res);

    static int64_t steadySeconds();

  private:
    const std::vector<std::string> m_vecPaths;
    const std::function<Users()> m_fnUsers;
    const std::function<int64_t()> m_fnNow;
    std::unique_ptr<onvif::HttpDigest> m_pDigest;
};

#endif
