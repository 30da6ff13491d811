/*
 * Implements the server side of HTTP Digest authentication with qop "auth", for SHA-256 and MD5.
 * challenge issues a nonce signed with this object's random key and remembers it; check parses a
 * client's answer, verifies the nonce and the response, then records the nonce count so that an
 * answer works once. The map of issued nonces is shared between calls and guarded by m_mutex,
 * which makeNonce and forget expect to be held already. A verdict marked stale means that the
 * password was right and only a new nonce is needed.
 */
#include "HttpDigest.h"

#include <ctype.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <strings.h>

#include <vector>

namespace onvif {

namespace {

constexpr size_t kMaxHeaderBytes = 4096;
constexpr size_t kNonceRandomBytes = 12;
constexpr size_t kNonceMacBytes = 16;

// Two lowercase digits a byte, high half first: 0xA7 becomes "a7". check lowercases the client's
// response to match.
std::string hexOf(const unsigned char* p_pData, size_t p_nLen) {
    static const char kHex[] = "0123456789abcdef";
    std::string strOut;
    for (size_t i = 0; i < p_nLen; ++i) {
        strOut += kHex[p_pData[i] >> 4];
        strOut += kHex[p_pData[i] & 15];
    }
    return strOut;
}

std::string hashHex(const EVP_MD* p_pMd, const std::string& p_strText) {
    unsigned char aHash[EVP_MAX_MD_SIZE];
    unsigned int nLen = 0;
    if (EVP_Digest(p_strText.data(), p_strText.size(), aHash, &nLen, p_pMd, nullptr) != 1)
        return "";
    return hexOf(aHash, nLen);
}

// The nonce's bytes: the time it was made, random bytes and a MAC over both.
std::string macHex(const unsigned char* p_pKey, const std::string& p_strData) {
    // The key must be 32 bytes long. Of the 32-byte SHA-256 MAC only the first 16 are kept, which
    // makes 32 hex digits.
    unsigned char aMac[EVP_MAX_MD_SIZE];
    unsigned int nLen = 0;
    HMAC(EVP_sha256(), p_pKey, 32, reinterpret_cast<const unsigned char*>(p_strData.data()),
         p_strData.size(), aMac, &nLen);
    return hexOf(aMac, kNonceMacBytes);
}

// CRYPTO_memcmp takes as long wherever the texts differ, so timing does not tell how much of a
// guess was right. The sizes are compared first because it reads the same number of bytes from
// both.
bool sameText(const std::string& p_strA, const std::string& p_strB) {
    return p_strA.size() == p_strB.size() &&
           CRYPTO_memcmp(p_strA.data(), p_strB.data(), p_strA.size()) == 0;
}

DigestVerdict refused(const std::string& p_strReason) {
    DigestVerdict stVerdict;
    stVerdict.reason = p_strReason;
    return stVerdict;
}

}  // namespace

// Hashes user, realm and password, then method and uri, and joins both with the nonce fields. The
// ":auth:" is fixed, so callers must have checked the qop. An algorithm other than the two, in any
// letter case, gives an empty text.
std::string digestResponse(const DigestInput& p_stIn) {
    const EVP_MD* pMd = !strcasecmp(p_stIn.algorithm.c_str(), "SHA-256") ? EVP_sha256()
                        : !strcasecmp(p_stIn.algorithm.c_str(), "MD5")   ? EVP_md5()
                                                                         : nullptr;
    if (!pMd) return "";
    const std::string strHa1 =
        hashHex(pMd, p_stIn.user + ":" + p_stIn.realm + ":" + p_stIn.password);
    const std::string strHa2 = hashHex(pMd, p_stIn.method + ":" + p_stIn.uri);
    return hashHex(pMd, strHa1 + ":" + p_stIn.nonce + ":" + p_stIn.nc + ":" + p_stIn.cnonce +
                            ":auth:" + strHa2);
}

// Reads name=value pairs into p_mapOut, names in lowercase: Digest qop=auth, NC="00000001" gives
// qop and nc. The map must come in empty, since a name already there counts as a duplicate, and it
// may be partly filled when false is returned.
bool parseDigestFields(const std::string& p_strHeader,
                       std::map<std::string, std::string>& p_mapOut) {
    if (p_strHeader.size() > kMaxHeaderBytes || strncasecmp(p_strHeader.c_str(), "Digest ", 7) != 0)
        return false;
    size_t i = 7;
    const size_t n = p_strHeader.size();
    while (i < n) {
        while (i < n && (p_strHeader[i] == ' ' || p_strHeader[i] == '\t' || p_strHeader[i] == ','))
            ++i;
        if (i == n) break;
        const size_t nName = i;
        while (i < n && (isalnum((unsigned char)p_strHeader[i]) || p_strHeader[i] == '-' ||
                         p_strHeader[i] == '_'))
            ++i;
        std::string strName = p_strHeader.substr(nName, i - nName);
        for (char& c : strName) c = (char)tolower((unsigned char)c);
        while (i < n && p_strHeader[i] == ' ') ++i;
        if (strName.empty() || i == n || p_strHeader[i] != '=') return false;
        ++i;
        while (i < n && p_strHeader[i] == ' ') ++i;
        std::string strValue;
        if (i < n && p_strHeader[i] == '"') {
            // Inside quotes commas and spaces belong to the value, and a backslash takes the next
            // character as it is. A missing closing quote or a backslash at the very end fails the
            // whole header.
            for (++i;; ++i) {
                if (i == n) return false;
                if (p_strHeader[i] == '"') break;
                if (p_strHeader[i] == '\\' && ++i == n) return false;
                strValue += p_strHeader[i];
            }
            ++i;
        } else {
            while (i < n && p_strHeader[i] != ',' && p_strHeader[i] != ' ')
                strValue += p_strHeader[i++];
        }
        if (!p_mapOut.emplace(strName, strValue).second) return false;  // a field given twice
    }
    return !p_mapOut.empty();
}

HttpDigest::HttpDigest(std::string p_strRealm) : m_strRealm(std::move(p_strRealm)) {
    // Without random bytes no nonce could be trusted: every check then fails.
    if (RAND_bytes(m_aKey, sizeof m_aKey) != 1) m_strRealm.clear();
}

// Drops expired nonces first, then the oldest until there is room for one more, so the map stays
// bounded however many challenges are asked for. The caller holds m_mutex.
void HttpDigest::forget(int64_t p_nNow) {
    for (auto it = m_mapIssued.begin(); it != m_mapIssued.end();)
        it = p_nNow - it->second.made > kDigestNonceSeconds ? m_mapIssued.erase(it) : ++it;
    while (m_mapIssued.size() >= kMaxNonces) {
        auto itOldest = m_mapIssued.begin();
        for (auto it = m_mapIssued.begin(); it != m_mapIssued.end(); ++it)
            if (it->second.made < itOldest->second.made) itOldest = it;
        m_mapIssued.erase(itOldest);
    }
}

// The form is time.random.mac: at time 1000 it is "1000.", 24 hex digits, a dot and 32 hex digits.
// forget runs before the insert, so the new nonce cannot be the one evicted.
std::string HttpDigest::makeNonce(int64_t p_nNow) {
    unsigned char aRandom[kNonceRandomBytes];
    RAND_bytes(aRandom, sizeof aRandom);
    const std::string strData = std::to_string(p_nNow) + "." + hexOf(aRandom, sizeof aRandom);
    std::string strNonce = strData + "." + macHex(m_aKey, strData);
    forget(p_nNow);
    m_mapIssued[strNonce].made = p_nNow;
    return strNonce;
}

// Returns when the nonce was made, or -1 if this object's key did not sign it. It does not touch
// the issued map, so check can call it before taking the lock.
int64_t HttpDigest::nonceTime(const std::string& p_strNonce) const {
    const size_t nMac = p_strNonce.rfind('.');
    if (m_strRealm.empty() || nMac == std::string::npos || p_strNonce.size() > 128) return -1;
    const std::string strData = p_strNonce.substr(0, nMac);
    if (!sameText(macHex(m_aKey, strData), p_strNonce.substr(nMac + 1))) return -1;
    // Parsed only after the MAC matched, so the text before the first dot is a number that
    // makeNonce wrote and stoll does not throw on it.
    return std::stoll(strData.substr(0, strData.find('.')));
}

std::string HttpDigest::challenge(int64_t p_nNow, bool p_bStale) {
    std::string strNonce;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        strNonce = makeNonce(p_nNow);
    }
    std::string strOut;
    // Both algorithms carry the same nonce and the client picks one; its counts are kept by nonce,
    // whichever algorithm it uses.
    for (const char* szAlgorithm : {"SHA-256", "MD5"}) {
        if (!strOut.empty()) strOut += ", ";
        strOut += "Digest realm=\"" + m_strRealm + "\", qop=\"auth\", algorithm=" + szAlgorithm +
                  ", nonce=\"" + strNonce + "\"" + (p_bStale ? ", stale=true" : "");
    }
    return strOut;
}

DigestVerdict HttpDigest::check(const std::string& p_strAuthorization,
                                const std::string& p_strMethod, const std::string& p_strUri,
                                const std::map<std::string, std::string>& p_mapUsers,
                                int64_t p_nNow) {
    std::map<std::string, std::string> f;
    if (!parseDigestFields(p_strAuthorization, f))
        return refused("the Digest credentials are malformed");
    for (const char* szField :
         {"username", "realm", "nonce", "uri", "response", "qop", "nc", "cnonce"})
        if (!f.count(szField))
            return refused(std::string("the Digest credentials have no ") + szField);
    // The Digest standard takes a missing algorithm to mean MD5.
    const std::string strAlgorithm = f.count("algorithm") ? f["algorithm"] : "MD5";
    if (strcasecmp(strAlgorithm.c_str(), "SHA-256") != 0 &&
        strcasecmp(strAlgorithm.c_str(), "MD5") != 0)
        return refused("the Digest algorithm " + strAlgorithm + " is not offered");
    if (f["qop"] != "auth") return refused("the Digest qop must be auth");
    if (f["realm"] != m_strRealm) return refused("the Digest realm is not " + m_strRealm);
    // The uri is part of the hash, so requiring the requested one keeps an answer made for one
    // address from being used on another.
    if (f["uri"] != p_strUri) return refused("the Digest uri is not the one requested");
    const std::string& strNc = f["nc"];
    if (strNc.size() != 8 || strNc.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return refused("the Digest nonce count is not 8 hex digits");
    const int64_t nMade = nonceTime(f["nonce"]);
    if (nMade < 0) return refused("the Digest nonce was not made by this camera");
    const auto itUser = p_mapUsers.find(f["username"]);
    // An unknown user is hashed with an empty password, so the work is done in either case and the
    // refusal follows below.
    const std::string strExpected = digestResponse(
        {strAlgorithm, f["username"], m_strRealm, itUser == p_mapUsers.end() ? "" : itUser->second,
         p_strMethod, p_strUri, f["nonce"], strNc, f["cnonce"]});
    std::string strResponse = f["response"];
    for (char& c : strResponse) c = (char)tolower((unsigned char)c);
    // An unknown user and a wrong password get the same answer.
    if (itUser == p_mapUsers.end() || !sameText(strExpected, strResponse))
        return refused("the user name or the password is wrong");
    // Tested only after the password, so stale is told only to a client that knows it. A nonce
    // from the future, as after the clock was set back, is treated as expired too.
    if (nMade > p_nNow || p_nNow - nMade > kDigestNonceSeconds) {
        DigestVerdict stVerdict = refused("the Digest nonce expired");
        stVerdict.stale = true;
        return stVerdict;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    forget(p_nNow);
    const auto itCounts = m_mapIssued.find(f["nonce"]);
    // The signature is good and the age is right, but the entry was evicted. Its used counts went
    // with it, so a replay could no longer be told apart and a new nonce is asked for.
    if (itCounts == m_mapIssued.end()) {
        DigestVerdict stVerdict = refused("the Digest nonce was forgotten");
        stVerdict.stale = true;
        return stVerdict;
    }
    // Eight hex digits, checked above, fit 32 bits exactly: "0000000a" is 10 and "ffffffff" the
    // largest.
    const uint32_t nCount = (uint32_t)std::stoul(strNc, nullptr, 16);
    std::set<uint32_t>& setCounts = itCounts->second.counts;
    if (setCounts.size() >= kMaxCountsPerNonce) {
        DigestVerdict stVerdict = refused("the Digest nonce was used up");
        stVerdict.stale = true;
        return stVerdict;
    }
    // Counts may arrive out of order, as from parallel connections, but each only once. They are
    // recorded after the password check, so failed guesses do not use up a client's counts.
    if (!setCounts.insert(nCount).second)
        return refused("the Digest nonce count " + strNc + " was used already");
    DigestVerdict stVerdict;
    stVerdict.ok = true;
    stVerdict.user = f["username"];
    return stVerdict;
}

}  // namespace onvif
