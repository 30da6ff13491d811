/*
 * Keeps the sessions of signed-in users in memory and slows down clients that guess passwords.
 * signIn turns a right password into a random id and stores the session under the id's SHA-256,
 * not the id itself; userOf and signOut hash the id they are given to find it again. One mutex
 * guards both the sessions and the failure records, and dropIdle relies on its caller holding it.
 * m_fnUsers is called under that lock by signIn and userOf, so it must not call back into them.
 */
#include "SignIns.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

namespace {

std::string sha256(const std::string& p_strText) {
    unsigned char aDigest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(p_strText.data()), p_strText.size(), aDigest);
    return std::string(reinterpret_cast<const char*>(aDigest), sizeof aDigest);
}

std::string randomId() {
    unsigned char aBytes[32];
    if (RAND_bytes(aBytes, sizeof aBytes) != 1)
        throw std::runtime_error("the system gives no random bytes for a session");
    static const char kHex[] = "0123456789abcdef";
    std::string strId;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7", and the 32 bytes make 64
    // characters.
    for (unsigned char c : aBytes) {
        strId += kHex[c >> 4];
        strId += kHex[c & 15];
    }
    return strId;
}

}  // namespace

SignIns::SignIns(Users p_mapUsers, const Limits& p_stLimits,
                 std::function<Clock::time_point()> p_fnNow)
    : SignIns([mapUsers = std::move(p_mapUsers)] { return mapUsers; }, p_stLimits,
              std::move(p_fnNow)) {}

SignIns::SignIns(std::function<Users()> p_fnUsers, const Limits& p_stLimits,
                 std::function<Clock::time_point()> p_fnNow)
    : m_fnUsers(std::move(p_fnUsers)), m_stLimits(p_stLimits), m_fnNow(std::move(p_fnNow)) {}

// Both sides are hashed first, so the comparison takes the same time whatever
// the lengths, and an unknown name costs as much as a known one.
bool SignIns::passwordMatches(const std::string& p_strUser,
                              const std::string& p_strPassword) const {
    const Users mapUsers = m_fnUsers();
    const auto it = mapUsers.find(p_strUser);
    const std::string strKnown = sha256(it == mapUsers.end() ? std::string() : it->second);
    const std::string strGiven = sha256(p_strPassword);
    const bool bSame = CRYPTO_memcmp(strKnown.data(), strGiven.data(), strKnown.size()) == 0;
    // An unknown name was compared with the hash of an empty password, so the second test is what
    // refuses it when the given password is empty too.
    return bSame && it != mapUsers.end();
}

// The wait doubles with each failure up to a cap. With a first wait of 1 s and a longest of 10 s,
// failures 1 to 5 give 1, 2, 4, 8 and 10 s: the fifth reaches 16 and is cut by min. Stopping the
// loop at the cap also keeps a large count from overflowing the duration.
std::chrono::seconds SignIns::waitAfter(unsigned p_nFailures) const {
    std::chrono::seconds tWait = m_stLimits.firstWait;
    for (unsigned n = 1; n < p_nFailures && tWait < m_stLimits.longestWait; ++n) tWait *= 2;
    return std::min(tWait, m_stLimits.longestWait);
}

// The age runs from the sign-in and is never renewed, so a session in constant use still ends.
bool SignIns::lapsed(const Session& p_stSession, Clock::time_point p_tNow) const {
    return p_tNow - p_stSession.used >= m_stLimits.idle ||
           p_tNow - p_stSession.started >= m_stLimits.age;
}

void SignIns::dropIdle(Clock::time_point p_tNow) {
    for (auto it = m_mapSessions.begin(); it != m_mapSessions.end();)
        it = lapsed(it->second, p_tNow) ? m_mapSessions.erase(it) : std::next(it);
}

SignIns::Attempt SignIns::signIn(const std::string& p_strClient, const std::string& p_strUser,
                                 const std::string& p_strPassword) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const Clock::time_point tNow = m_fnNow();
    auto itFailed = m_mapFailures.find(p_strClient);
    // The wait is checked before the password, so an attempt made too early is neither tested nor
    // counted, even a right one. Rounding up matters: 2.3 s left is told as 3 s, and a client that
    // waits that long is past the limit.
    if (itFailed != m_mapFailures.end() && tNow < itFailed->second.until)
        return {Attempt::TooSoon, "",
                std::chrono::ceil<std::chrono::seconds>(itFailed->second.until - tNow)};
    if (!passwordMatches(p_strUser, p_strPassword)) {
        if (itFailed == m_mapFailures.end()) {
            // Addresses whose wait is long over are forgotten to make room; with
            // none such, a new address waits as long as the worst.
            if (m_mapFailures.size() >= m_stLimits.clients)
                for (auto it = m_mapFailures.begin(); it != m_mapFailures.end();)
                    it = tNow - it->second.until > m_stLimits.longestWait ? m_mapFailures.erase(it)
                                                                          : std::next(it);
            // Still full after the clearing, so this failure is not recorded. A right password has
            // already passed above and signs in even then.
            if (m_mapFailures.size() >= m_stLimits.clients)
                return {Attempt::TooSoon, "", m_stLimits.longestWait};
            itFailed = m_mapFailures.emplace(p_strClient, Failures()).first;
        }
        Failures& stFailed = itFailed->second;
        const std::chrono::seconds tWait = waitAfter(++stFailed.count);
        stFailed.until = tNow + tWait;
        return {Attempt::Refused, "", tWait};
    }
    if (itFailed != m_mapFailures.end()) m_mapFailures.erase(itFailed);
    dropIdle(tNow);
    // At the limit the session unused for longest gives way to the new one.
    if (m_mapSessions.size() >= m_stLimits.sessions)
        m_mapSessions.erase(std::min_element(
            m_mapSessions.begin(), m_mapSessions.end(),
            [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
    const std::string strId = randomId();
    m_mapSessions[sha256(strId)] = {p_strUser, tNow, tNow};
    return {Attempt::SignedIn, strId, {}};
}

std::optional<std::string> SignIns::userOf(const std::string& p_strSession) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto it = m_mapSessions.find(sha256(p_strSession));
    if (it == m_mapSessions.end()) return std::nullopt;
    const Clock::time_point tNow = m_fnNow();
    // A user taken off the list loses the session at its next use, without waiting for it to
    // lapse.
    if (lapsed(it->second, tNow) || !m_fnUsers().count(it->second.user)) {
        m_mapSessions.erase(it);
        return std::nullopt;
    }
    it->second.used = tNow;
    return it->second.user;
}

void SignIns::signOut(const std::string& p_strSession) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_mapSessions.erase(sha256(p_strSession));
}
