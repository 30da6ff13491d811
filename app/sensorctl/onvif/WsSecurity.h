// WS-Security UsernameToken with PasswordDigest: the digest, the freshness of
// its time and the one use of each nonce and Created time.
#ifndef ONVIF_WSSECURITY_H
#define ONVIF_WSSECURITY_H

#include <stdint.h>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "SoapFault.h"
#include "SoapRequest.h"

namespace onvif {

constexpr int64_t kTokenWindowSeconds = 5 * 60;

// Base64(SHA-1(nonce bytes + created + password)); empty when the nonce is not
// base64 (of any length, the padding optional).
std::string passwordDigest(const std::string& p_strNonceBase64, const std::string& p_strCreated,
                           const std::string& p_strPassword);
// "2024-01-01T12:00:00Z", fractions and a "+hh:mm"/"-hh:mm" offset accepted.
std::optional<int64_t> parseDateTime(const std::string& p_strText);
std::string formatDateTime(int64_t p_nEpoch);

class TokenChecker {
  public:
    // Tokens are remembered for their window; a full memory forgets the oldest.
    static constexpr size_t kMaxNonces = 4096;

    // The fault to answer, or none when the token is good for one of the users.
    std::optional<SoapFault> check(const std::optional<UsernameToken>& p_optToken,
                                   const std::map<std::string, std::string>& p_mapUsers,
                                   int64_t p_nNow);

  private:
    void forgetOlderThan(int64_t p_nEpoch);
    std::deque<std::pair<int64_t, std::string>> m_deqSeen;  // oldest first
    std::set<std::string> m_setSeen;
};

}  // namespace onvif

#endif
