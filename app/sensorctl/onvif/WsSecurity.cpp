/*
 * Decides whether a request's UsernameToken proves that its sender knows a listed user's password.
 * TokenChecker::check rebuilds the digest from the nonce, the Created text and the stored
 * password, then compares it with the one received. Refusals come in a fixed order: token present,
 * digest type, Created near the clock, digest match, and last an earlier use. Accepted tokens go
 * into a queue for ageing and a set for lookup, which must change together. No lock is taken here,
 * so threads that share one TokenChecker must take turns.
 */
#include "WsSecurity.h"

#include <ctype.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <vector>

namespace onvif {

namespace {

// Compared as a whole with the token's password type, so a token with any other type, or none, is
// refused before its digest is looked at.
const char* const kDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#"
    "PasswordDigest";

std::optional<std::string> decodeBase64(std::string p_strText) {
    // The cap bounds the buffer below and keeps the size well inside the int that EVP_DecodeBlock
    // takes.
    if (p_strText.empty() || p_strText.size() > 1024) return {};
    // Some clients leave the padding out.
    while (p_strText.size() % 4 != 0) p_strText += '=';
    std::vector<unsigned char> vecOut(p_strText.size() / 4 * 3 + 1);
    const int nLen =
        EVP_DecodeBlock(vecOut.data(), reinterpret_cast<const unsigned char*>(p_strText.data()),
                        (int)p_strText.size());
    if (nLen < 0) return {};
    // EVP_DecodeBlock counts the padding as bytes.
    size_t nBytes = (size_t)nLen;
    // A 16-byte nonce sent as 22 characters is padded to 24 and decodes to 18 bytes; its two '='
    // bring that back to 16. The nBytes test keeps the count from wrapping below zero.
    for (size_t i = p_strText.size(); i > 0 && p_strText[i - 1] == '=' && nBytes > 0; --i) --nBytes;
    return std::string(reinterpret_cast<const char*>(vecOut.data()), nBytes);
}

std::string encodeBase64(const unsigned char* p_pData, size_t p_nLen) {
    // Four characters for each three bytes begun, plus the NUL that EVP_EncodeBlock adds: the 20
    // bytes of a SHA-1 need 28 + 1.
    std::vector<unsigned char> vecOut((p_nLen + 2) / 3 * 4 + 1);
    const int nLen = EVP_EncodeBlock(vecOut.data(), p_pData, (int)p_nLen);
    return std::string(reinterpret_cast<const char*>(vecOut.data()), (size_t)nLen);
}

SoapFault notAuthorized(const std::string& p_strReason) {
    return senderFault("ter:NotAuthorized", "", p_strReason);
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameText(const std::string& p_strA, const std::string& p_strB) {
    if (p_strA.size() != p_strB.size()) return false;
    // Collects the differing bits of every pair, so it stays 0 only when all characters match.
    unsigned char c = 0;
    for (size_t i = 0; i < p_strA.size(); ++i) c |= (unsigned char)(p_strA[i] ^ p_strB[i]);
    return c == 0;
}

}  // namespace

std::string passwordDigest(const std::string& p_strNonceBase64, const std::string& p_strCreated,
                           const std::string& p_strPassword) {
    const std::optional<std::string> optNonce = decodeBase64(p_strNonceBase64);
    // A real digest is 28 characters long, so the empty string can stand for failure, and check
    // tests for it.
    if (!optNonce) return "";
    // The nonce goes in as decoded bytes but Created as the very text sent; reformatting the time
    // would change the hash.
    const std::string strInput = *optNonce + p_strCreated + p_strPassword;
    unsigned char aHash[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(strInput.data()), strInput.size(), aHash);
    return encodeBase64(aHash, sizeof aHash);
}

std::optional<int64_t> parseDateTime(const std::string& p_strText) {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond, nUsed = 0;
    // %n does not count as a conversion, so 6 means that every field was read and nUsed marks
    // where the rest of the text begins.
    if (p_strText.size() > 64 || sscanf(p_strText.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &nYear,
                                        &nMonth, &nDay, &nHour, &nMinute, &nSecond, &nUsed) != 6)
        return {};
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour > 23 || nMinute > 59 ||
        nSecond > 60 || nYear < 1970)
        return {};
    const char* szRest = p_strText.c_str() + nUsed;
    // A fraction needs at least one digit and is then dropped; the result is in whole seconds.
    if (*szRest == '.') {
        ++szRest;
        if (!isdigit((unsigned char)*szRest)) return {};
        while (isdigit((unsigned char)*szRest)) ++szRest;
    }
    int64_t nOffset = 0;
    if (*szRest == 'Z') {
        ++szRest;
    } else if (*szRest == '+' || *szRest == '-') {
        int nOffHour, nOffMinute, nOffUsed = 0;
        if (sscanf(szRest + 1, "%2d:%2d%n", &nOffHour, &nOffMinute, &nOffUsed) != 2 ||
            nOffHour > 14 || nOffMinute > 59)
            return {};
        // The offset is how far local time runs ahead of UTC, so it is subtracted at the end:
        // 14:00:00+02:00 gives 7200 and becomes 12:00:00Z.
        nOffset = (*szRest == '+' ? 1 : -1) * (nOffHour * 3600 + nOffMinute * 60);
        szRest += 1 + nOffUsed;
    } else {
        return {};  // a time without its zone names no instant
    }
    if (*szRest) return {};
    // timegm reads these fields as UTC whatever the device's time zone; mktime would shift them by
    // the local one.
    struct tm stTm = {};
    stTm.tm_year = nYear - 1900;
    stTm.tm_mon = nMonth - 1;
    stTm.tm_mday = nDay;
    stTm.tm_hour = nHour;
    stTm.tm_min = nMinute;
    stTm.tm_sec = nSecond;
    return (int64_t)timegm(&stTm) - nOffset;
}

std::string formatDateTime(int64_t p_nEpoch) {
    const time_t nTime = (time_t)p_nEpoch;
    struct tm stTm = {};
    gmtime_r(&nTime, &stTm);
    char szText[32];
    strftime(szText, sizeof szText, "%Y-%m-%dT%H:%M:%SZ", &stTm);
    return szText;
}

void TokenChecker::forgetOlderThan(int64_t p_nEpoch) {
    // Entries stand in the order they were accepted, and the walk stops at the first that may
    // stay. The >= leaves room for the one that check adds next.
    while (!m_deqSeen.empty() &&
           (m_deqSeen.front().first < p_nEpoch || m_deqSeen.size() >= kMaxNonces)) {
        m_setSeen.erase(m_deqSeen.front().second);
        m_deqSeen.pop_front();
    }
}

std::optional<SoapFault> TokenChecker::check(const std::optional<UsernameToken>& p_optToken,
                                             const std::map<std::string, std::string>& p_mapUsers,
                                             int64_t p_nNow) {
    if (!p_optToken) return notAuthorized("a WS-Security UsernameToken is required");
    const UsernameToken& stToken = *p_optToken;
    if (stToken.passwordType != kDigestType)
        return notAuthorized("the password must be a PasswordDigest");
    const std::optional<int64_t> optCreated = parseDateTime(stToken.created);
    if (!optCreated) return notAuthorized("the token's Created time is missing or malformed");
    // Both edges are accepted: with the clock at 10000, Created may run from 9700 to 10300.
    if (*optCreated < p_nNow - kTokenWindowSeconds || *optCreated > p_nNow + kTokenWindowSeconds)
        return notAuthorized("the token's Created time " + stToken.created +
                             " is more than 5 minutes from the device's clock " +
                             formatDateTime(p_nNow));
    const auto itUser = p_mapUsers.find(stToken.username);
    // An unknown user and a wrong password get the same answer.
    const std::string strExpected =
        itUser == p_mapUsers.end() ? ""
                                   : passwordDigest(stToken.nonce, stToken.created, itUser->second);
    // An empty expected digest means an unknown user or a nonce that does not decode. Without this
    // test an empty password field would match it.
    if (strExpected.empty() || !sameText(strExpected, stToken.password))
        return notAuthorized("the user name or the password is wrong");
    // With the clock at 10000 this drops entries created before 9400. The time test above already
    // refuses those, so ageing them out loses nothing. Only tokens with a matching digest get this
    // far, so failed logins take no memory.
    forgetOlderThan(p_nNow - 2 * kTokenWindowSeconds);
    // Keyed on both as sent: clients that repeat a nonce with a later Created
    // make a new digest; only the same token twice is a replay.
    const std::string strSeen = stToken.nonce + " " + stToken.created;
    if (m_setSeen.count(strSeen)) return notAuthorized("the token was used already");
    m_setSeen.insert(strSeen);
    m_deqSeen.emplace_back(*optCreated, strSeen);
    return {};
}

}  // namespace onvif
