// Who is signed in to the page: the users' passwords checked in constant time,
// random session ids that lapse when idle, at an age, or with their user, and a wait after failed
// attempts that doubles with each one from the same client address.
#ifndef SIGNINS_H
#define SIGNINS_H

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class SignIns {
  public:
    using Clock = std::chrono::steady_clock;
    using Users = std::map<std::string, std::string>;  // name: password

    struct Limits {
        std::chrono::seconds idle{15 * 60};  // a session unused this long is gone
        std::chrono::seconds age{12 * 3600};  // and any session this old
        std::chrono::seconds firstWait{1};   // after the first failure; doubled after each
        std::chrono::seconds longestWait{5 * 60};
        size_t sessions = 256;  // the least recently used goes first
        size_t clients = 4096;  // addresses whose failures are remembered
    };

    struct Attempt {
        enum Result { SignedIn, Refused, TooSoon } result;
        std::string session;                // SignedIn: the new session's id
        std::chrono::seconds retryAfter{};  // Refused, TooSoon: when the next attempt counts
    };

    SignIns(Users p_mapUsers, const Limits& p_stLimits,
            std::function<Clock::time_point()> p_fnNow = Clock::now);
    // The users as they stand at each sign-in and each use of a session: a
    // session whose user is gone ends at its next use.
    SignIns(std::function<Users()> p_fnUsers, const Limits& p_stLimits,
            std::function<Clock::time_point()> p_fnNow = Clock::now);

    // An attempt before the address's wait is over is not checked at all.
    Attempt signIn(const std::string& p_strClient, const std::string& p_strUser,
                   const std::string& p_strPassword);
    // The session's user, when it is live and still a user; each use restarts
    // its idle time.
    std::optional<std::string> userOf(const std::string& p_strSession);
    void signOut(const std::string& p_strSession);

  private:
    struct Session {
        std::string user;
        Clock::time_point used;
        Clock::time_point started;
    };
    struct Failures {
        unsigned count = 0;
        Clock::time_point until;  // no attempt is checked before this
    };
    bool passwordMatches(const std::string& p_strUser, const std::string& p_strPassword) const;
    bool lapsed(const Session& p_stSession, Clock::time_point p_tNow) const;
    std::chrono::seconds waitAfter(unsigned p_nFailures) const;
    void dropIdle(Clock::time_point p_tNow);

    const std::function<Users()> m_fnUsers;
    const Limits m_stLimits;
    const std::function<Clock::time_point()> m_fnNow;
    std::mutex m_mutex;
    // Keyed by the id's digest, so that a lookup's time tells nothing of a live id.
    std::map<std::string, Session> m_mapSessions;
    std::map<std::string, Failures> m_mapFailures;
};

#endif
