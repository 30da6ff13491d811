// HTTP Digest access authentication (RFC 7616) for the ONVIF services, on
// the request's headers alone so that it does not depend on the HTTP server
// underneath: SHA-256 and MD5, qop=auth, server nonces that expire, and each
// nonce count accepted once.
//
// A nonce is not bound to a URI: a client that signed in at the device
// service goes on to the media and imaging services with the same nonce,
// without a stale round trip at each.
#ifndef ONVIF_HTTPDIGEST_H
#define ONVIF_HTTPDIGEST_H

#include <stdint.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace onvif {

constexpr int64_t kDigestNonceSeconds = 5 * 60;

struct DigestVerdict {
    bool ok = false;
    bool stale = false;  // a good response to a nonce that expired: ask again, stale=true
    std::string user;
    std::string reason;  // why it was refused
};

class HttpDigest {
  public:
    static constexpr size_t kMaxNonces = 1024;  // in use at once; the oldest is forgotten
    static constexpr size_t kMaxCountsPerNonce = 1024;

    explicit HttpDigest(std::string p_strRealm);

    // The WWW-Authenticate value: one challenge for SHA-256, then one for
    // MD5, on the same fresh nonce.
    std::string challenge(int64_t p_nNow, bool p_bStale);
    // p_strAuthorization: the Authorization header; p_strMethod and p_strUri as requested.
    DigestVerdict check(const std::string& p_strAuthorization, const std::string& p_strMethod,
                        const std::string& p_strUri,
                        const std::map<std::string, std::string>& p_mapUsers, int64_t p_nNow);

  private:
    struct Issued {
        int64_t made = 0;
        std::set<uint32_t> counts;  // the nonce counts seen
    };
    // Under the lock: drops what expired, then the oldest beyond the bound.
    void forget(int64_t p_nNow);
    std::string makeNonce(int64_t p_nNow);
    // The time the nonce was made, or -1 for one this server did not make.
    int64_t nonceTime(const std::string& p_strNonce) const;

    std::mutex m_mutex;
    std::string m_strRealm;
    unsigned char m_aKey[32];
    // Only nonces handed out and not yet forgotten are accepted, so a count
    // once seen stays refused for as long as its nonce is.
    std::map<std::string, Issued> m_mapIssued;
};

// The request-digest of qop=auth, in lower-case hex; empty for an algorithm
// other than "SHA-256" and "MD5" (either case).
struct DigestInput {
    std::string algorithm, user, realm, password, method, uri, nonce, nc, cnonce;
};
std::string digestResponse(const DigestInput& p_stIn);

// The fields of a Digest credentials header; false for anything else.
bool parseDigestFields(const std::string& p_strHeader,
                       std::map<std::string, std::string>& p_mapOut);

}  // namespace onvif

#endif
