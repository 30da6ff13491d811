/*
 * Stands in front of routing and turns away requests that bring neither a live session nor another
 * accepted way in. answerAtGate takes its cases in a fixed order: paths that need no session, then
 * the session cookie, then the digest door, and last the refusal. answerSignIn sets the cookie,
 * sessionOf reads it back and answerSignOut clears it, while the sessions themselves live in the
 * SignIns object the gate points to.
 */
#include "SignInGate.h"

#include "PageFiles.h"

namespace {

using sensorctl::because;
using sensorctl::Why;

const char kCookie[] = "sensorctl_session";

void sendJson(RawResponse& p_res, int p_nStatus, const Json& p_json) {
    p_res.status = p_nStatus;
    // With replace, bytes that are not valid UTF-8 become a replacement character; the default
    // handler would make dump throw.
    p_res.body = p_json.dump(-1, ' ', false, Json::error_handler_t::replace);
    p_res.contentType = "application/json";
    p_res.headers["Cache-Control"] = "no-store";
}

const PageFile* pageFile(const std::string& p_strPath) {
    for (size_t i = 0; i < kPageFileCount; ++i)
        if (p_strPath == kPageFiles[i].path) return &kPageFiles[i];
    return nullptr;
}

std::string sessionOf(const RawRequest& p_req) {
    const auto itCookies = p_req.headers.find("cookie");
    const std::string strCookies = itCookies == p_req.headers.end() ? "" : itCookies->second;
    const std::string strName = std::string(kCookie) + "=";
    // Each round looks at one cookie. In "a=1; sensorctl_session=ab12" the first round spans 0 to
    // 3 and does not match; the second skips "; " to 5, matches the 18 characters of name and
    // equals sign, and returns the 4 characters from 23 on. The min turns a missing last semicolon
    // into the end of the text.
    for (size_t nAt = 0; nAt < strCookies.size();) {
        while (nAt < strCookies.size() && (strCookies[nAt] == ' ' || strCookies[nAt] == ';')) ++nAt;
        const size_t nEnd = std::min(strCookies.find(';', nAt), strCookies.size());
        if (strCookies.compare(nAt, strName.size(), strName) == 0)
            return strCookies.substr(nAt + strName.size(), nEnd - nAt - strName.size());
        nAt = nEnd;
    }
    return "";
}

// Clearing repeats the name and Path with Max-Age=0, since a browser replaces a cookie only where
// these match. HttpOnly keeps the id from page scripts, and SameSite=Strict keeps it off requests
// that other sites start.
void setCookie(const SignInGate& p_stGate, RawResponse& p_res, const std::string& p_strId,
               bool p_bClear) {
    std::string strCookie = std::string(kCookie) + "=" + p_strId +
                            "; Path=/; HttpOnly; SameSite=Strict" +
                            (p_stGate.tls ? "; Secure" : "");
    if (p_bClear) strCookie += "; Max-Age=0";
    p_res.headers["Set-Cookie"] = strCookie;
}

}  // namespace

// Only JSON (which another site's page cannot send without asking first) signs in.
void answerSignIn(const SignInGate& p_stGate, const RawRequest& p_req, RawResponse& p_res) {
    const auto itType = p_req.headers.find("content-type");
    const std::string strType = itType == p_req.headers.end() ? "" : itType->second;
    // The prefix test also takes "application/json; charset=utf-8". Parsing is told not to throw:
    // a broken body gives a discarded value and another type gives null, and both fail the object
    // test below. That test must come first, because value() throws on anything but an object.
    const Json body = strType.compare(0, 16, "application/json") == 0
                          ? Json::parse(p_req.body, nullptr, false)
                          : Json();
    if (!body.is_object() || !body.value("user", Json()).is_string() ||
        !body.value("password", Json()).is_string()) {
        // The body holds a password: nothing of it is echoed.
        sendJson(p_res, 400, errorJson(ApiError(400, because(Why::SignInBody))));
        return;
    }
    const SignIns::Attempt stAttempt = p_stGate.signIns->signIn(
        p_req.remoteAddress, body["user"].get<std::string>(), body["password"].get<std::string>());
    if (stAttempt.result == SignIns::Attempt::SignedIn) {
        setCookie(p_stGate, p_res, stAttempt.session, false);
        sendJson(p_res, 200, {{"user", body["user"]}});
        return;
    }
    // A refused attempt already carries the wait it has earned, so the 401 as well as the 429
    // tells the client when to try again.
    const long nWait = (long)stAttempt.retryAfter.count();
    p_res.headers["Retry-After"] = std::to_string(nWait);
    const bool bRefused = stAttempt.result == SignIns::Attempt::Refused;
    Json answer = errorJson(
        ApiError(bRefused ? 401 : 429,
                 bRefused ? because(Why::SignInRefused)
                          : because(Why::SignInTooSoon, {{"wait", std::to_string(nWait)}})));
    answer["retryAfter"] = nWait;
    sendJson(p_res, bRefused ? 401 : 429, answer);
}

void answerSignOut(const SignInGate& p_stGate, const RawRequest& p_req, RawResponse& p_res) {
    const std::string strSession = sessionOf(p_req);
    if (!strSession.empty()) p_stGate.signIns->signOut(strSession);
    setCookie(p_stGate, p_res, "", true);
    sendJson(p_res, 200, {{"signedOut", true}});
}

bool answerAtGate(const SignInGate& p_stGate, const RawRequest& p_req, RawResponse& p_res) {
    const std::string& strPath = p_req.path;
    const bool bGet = p_req.method == "GET";
    if (strPath.compare(0, 7, "/onvif/") == 0) return false;
    // Answered as routes, once their bodies are read.
    if ((strPath == "/api/signin" || strPath == "/api/signout") && p_req.method == "POST")
        return false;
    if (strPath == "/api/signin" && bGet) {
        const auto itLang = p_req.query.find("lang");
        sendJson(p_res, 200,
                 p_stGate.words ? p_stGate.words(itLang == p_req.query.end() ? "" : itLang->second)
                                : Json{{"words", Json::object()}});
        return true;
    }
    // The sign-in page's own script and style.
    if (bGet && (strPath == "/signin.js" || strPath == "/lang.js" || strPath == "/page.css"))
        return false;
    const std::string strSession = sessionOf(p_req);
    // userOf also renews the session's idle time, so requests that reach this point keep it alive,
    // while those settled above do not.
    const std::optional<std::string> optUser =
        strSession.empty() ? std::nullopt : p_stGate.signIns->userOf(strSession);
    if (optUser) {
        if (strPath != "/api/session" || !bGet) return false;
        sendJson(p_res, 200, {{"user", *optUser}});
        return true;
    }
    // admit gives true for a request to let through, the opposite of this function's result, hence
    // the negation. When it gives false the request counts as answered.
    if (p_stGate.digest && p_stGate.digest->covers(p_req))
        return !p_stGate.digest->admit(p_req, p_res);
    const PageFile* pLogin = pageFile("/signin.html");
    if (bGet && strPath.compare(0, 5, "/api/") != 0 && pLogin) {
        p_res.status = 401;
        p_res.body.assign(reinterpret_cast<const char*>(pLogin->data), pLogin->size);
        p_res.contentType = pLogin->type;
        p_res.headers["Cache-Control"] = "no-store";
    } else {
        sendJson(p_res, 401, errorJson(ApiError(401, because(Why::SignInFirst))));
    }
    return true;
}
