/*
 * Checks HTTP Digest credentials for GET and HEAD requests to a fixed list of paths. covers()
 * tells whether a request belongs here; admit() does not repeat that test, so covers() has to be
 * asked first. The header's uri must name the resource requested before the checker judges the
 * answer against the users fetched for that request. A refusal becomes a 401 whose challenge comes
 * from the same checker, so one checker lives as long as the object.
 */
#include "DigestDoor.h"

#include <microhttpd.h>

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "HttpDigest.h"

const char DigestDoor::kRealm[] = "sensorctl";

namespace {

// Decoded as the server decodes what it hands the routes.
std::string unescaped(std::string p_strText, bool p_bPlus) {
    // Must come before the unescaping, or an escaped plus (%2B) would turn into a space as well.
    if (p_bPlus) std::replace(p_strText.begin(), p_strText.end(), '+', ' ');
    p_strText.resize(MHD_http_unescape(&p_strText[0]));
    return p_strText;
}

// Whether a Digest uri names the resource asked for: the answer signs the
// request line as the client wrote it, while the routes see it decoded, its
// query by name.
bool namesRequest(const std::string& p_strUri, const RawRequest& p_req) {
    const size_t nQuery = p_strUri.find('?');
    if (unescaped(p_strUri.substr(0, nQuery), false) != p_req.path) return false;
    std::map<std::string, std::string> mapQuery;
    if (nQuery != std::string::npos) {
        const std::string strQuery = p_strUri.substr(nQuery + 1);
        // For "a=1&b=2" nAt goes 0, 4, 8 and the loop ends, being past the size of 7. The last
        // pair has no '&', so min() ends it at the size.
        for (size_t nAt = 0; nAt <= strQuery.size();) {
            const size_t nEnd = std::min(strQuery.find('&', nAt), strQuery.size());
            const std::string strPair = strQuery.substr(nAt, nEnd - nAt);
            const size_t nEquals = strPair.find('=');
            // Empty pairs, as in "a=1&&b=2", are skipped, and emplace keeps the first value of a
            // repeated name.
            if (!strPair.empty())
                mapQuery.emplace(unescaped(strPair.substr(0, nEquals), true),
                                 nEquals == std::string::npos
                                     ? ""
                                     : unescaped(strPair.substr(nEquals + 1), true));
            nAt = nEnd + 1;
        }
    }
    return mapQuery == p_req.query;
}

}  // namespace

DigestDoor::DigestDoor(std::vector<std::string> p_vecPaths, std::function<Users()> p_fnUsers,
                       std::function<int64_t()> p_fnNow)
    : m_vecPaths(std::move(p_vecPaths)),
      m_fnUsers(std::move(p_fnUsers)),
      m_fnNow(std::move(p_fnNow)),
      m_pDigest(std::make_unique<onvif::HttpDigest>(kRealm)) {}

DigestDoor::~DigestDoor() = default;

int64_t DigestDoor::steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool DigestDoor::covers(const RawRequest& p_req) const {
    return (p_req.method == "GET" || p_req.method == "HEAD") &&
           std::find(m_vecPaths.begin(), m_vecPaths.end(), p_req.path) != m_vecPaths.end();
}

bool DigestDoor::admit(const RawRequest& p_req, RawResponse& p_res) {
    const int64_t nNow = m_fnNow();
    const auto itHeader = p_req.headers.find("authorization");
    onvif::DigestVerdict stVerdict;
    stVerdict.reason = "sign in first, or send HTTP Digest credentials";
    std::map<std::string, std::string> mapFields;
    if (itHeader != p_req.headers.end()) {
        // A header that does not parse or has no uri still goes to check(), so the verdict and its
        // reason are the checker's.
        if (onvif::parseDigestFields(itHeader->second, mapFields) && mapFields.count("uri") &&
            !namesRequest(mapFields["uri"], p_req))
            stVerdict.reason = "the Digest uri is not the one requested";
        else
            stVerdict = m_pDigest->check(itHeader->second, p_req.method,
                                         mapFields.count("uri") ? mapFields["uri"] : p_req.path,
                                         m_fnUsers(), nNow);
    }
    if (stVerdict.ok) return true;
    p_res = RawResponse();
    p_res.status = 401;
    p_res.contentType = "application/json";
    p_res.body = nlohmann::json{{"error", stVerdict.reason}}.dump();
    p_res.headers["Cache-Control"] = "no-store";
    // A stale mark tells the client that its nonce was too old, so it can retry with the new one
    // without asking for the password again.
    p_res.headers["WWW-Authenticate"] = m_pDigest->challenge(nNow, stVerdict.stale);
    return false;
}
