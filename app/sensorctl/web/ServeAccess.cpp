/*
 * Decides whether the server may start on an address, and sets up its TLS and sign-in before it
 * binds. prepareAccess first checks the options against each other, then the users, then the
 * certificate, and installs the sign-in gate last. A loopback address skips the users and the gate
 * but still gets TLS when asked. Beyond loopback, one shared source of users feeds both the
 * session sign-in and the digest door, so the two agree on who may enter. A failure ends the
 * sequence with its reason in p_strError.
 */
#include "ServeAccess.h"

#include <stdio.h>
#include <unistd.h>

#include <memory>

#include "MediaRoutes.h"
#include "OnvifUsers.h"
#include "SignInGate.h"
#include "TlsFiles.h"
#include "LiveUsers.h"
#include "WebServer.h"

namespace {

// The camera's names for a certificate of its own: its host name and the
// address it listens on, unless that is every address.
std::vector<std::string> cameraNames(const std::string& p_strAddress) {
    std::vector<std::string> vecNames;
    // One byte less than the buffer is offered, so the zeroed last byte still ends a host name
    // that was cut short.
    char achHost[256] = "";
    if (gethostname(achHost, sizeof achHost - 1) == 0 && achHost[0]) vecNames.push_back(achHost);
    if (p_strAddress != "0.0.0.0" && p_strAddress != "::" && !p_strAddress.empty())
        vecNames.push_back(p_strAddress);
    if (vecNames.empty()) vecNames.push_back("localhost");
    return vecNames;
}

// The given pair or the root's self-signed one ends up in stFiles, and the steps after that are
// the same for both. An empty cert alone picks the self-signed pair, which relies on prepareAccess
// having refused a key without a cert. A fingerprint that cannot be computed fails the start too,
// as nobody could then compare the certificate with what a browser shows.
bool prepareTls(const AccessOptions& p_stOptions, const std::string& p_strAddress,
                const std::string& p_strRoot, WebServer& p_objServer, std::string& p_strError) {
    TlsFiles stFiles{p_stOptions.cert, p_stOptions.key};
    if (stFiles.cert.empty()) {
        stFiles = selfSignedFiles(p_strRoot);
        if (!makeSelfSigned(stFiles, cameraNames(p_strAddress), p_strError)) return false;
    }
    if (!p_objServer.useTls(stFiles.cert, stFiles.key, p_strError)) return false;
    const std::string strPrint = fingerprint(stFiles.cert, p_strError);
    if (strPrint.empty()) return false;
    fprintf(stderr, "sensorctl serve: TLS certificate %s, SHA-256 fingerprint %s\n",
            stFiles.cert.c_str(), strPrint.c_str());
    return true;
}

// The sign-in page's words in the language asked for (the camera's own when
// none is): the common texts whose keys start with "sign" or "refusal_sign" and
// the menu's "language", with the language they are in and every language there is.
std::function<Json(const std::string&)> signInWords(const std::vector<ApiRoute>& p_vecRoutes) {
    std::function<Json(const ApiRequest&)> fnTexts, fnLanguages;
    for (const ApiRoute& stRoute : p_vecRoutes) {
        if (stRoute.method == "GET" && stRoute.path == "/api/texts") fnTexts = stRoute.handler;
        if (stRoute.method == "GET" && stRoute.path == "/api/languages")
            fnLanguages = stRoute.handler;
    }
    // Without both routes there are no words; answerAtGate tests for this null and sends an empty
    // words object instead.
    if (!fnTexts || !fnLanguages) return nullptr;
    // The handlers are captured by copy, so the returned function does not need p_vecRoutes to
    // live on.
    return [fnTexts, fnLanguages](const std::string& p_strLang) {
        Json words = Json::object();
        std::map<std::string, std::string> mapQuery;
        if (!p_strLang.empty()) mapQuery["lang"] = p_strLang;
        Json texts;
        try {
            texts = fnTexts(ApiRequest{Json::object(), mapQuery});
        } catch (const ApiError&) {
            // A language the camera lacks: its own words.
            texts = fnTexts(ApiRequest{Json::object(), {}});
        }
        const auto it = texts.find("common");
        // GET /api/signin is answered before any session exists, so this filter settles which
        // texts a visitor gets without signing in. A key shorter than the prefix simply compares
        // unequal.
        if (it != texts.end() && it->is_object())
            for (auto entry = it->begin(); entry != it->end(); ++entry)
                if (entry.key().compare(0, 4, "sign") == 0 ||
                    entry.key().compare(0, 12, "refusal_sign") == 0 || entry.key() == "language")
                    words[entry.key()] = *entry;
        return Json{{"words", words},
                    {"language", texts.value("language", Json())},
                    {"languages", fnLanguages(ApiRequest{Json::object(), {}})["languages"]}};
    };
}

}  // namespace

bool prepareAccess(const AccessOptions& p_stOptions, const std::string& p_strAddress,
                   const std::string& p_strRoot, const std::vector<ApiRoute>& p_vecRoutes,
                   WebServer& p_objServer, std::string& p_strError) {
    // A cert without a key makes the two empty() results differ and is refused; a full pair
    // without --tls is caught by the second test. Neither file passes, and prepareTls then takes
    // the self-signed pair if TLS is on.
    if (p_stOptions.cert.empty() != p_stOptions.key.empty() ||
        (!p_stOptions.cert.empty() && !p_stOptions.tls)) {
        p_strError = "--cert and --key go together, with --tls";
        return false;
    }
    if (p_stOptions.tls && p_stOptions.insecure) {
        p_strError = "--tls and --insecure contradict each other";
        return false;
    }
    const bool bLoopback = isLoopbackAddress(p_strAddress);
    if (!bLoopback && !p_stOptions.tls && !p_stOptions.insecure) {
        p_strError =
            "beyond loopback the page is served over TLS: add --tls (a self-signed "
            "certificate is made in the root), --tls --cert FILE --key FILE, or "
            "--insecure for plain HTTP";
        return false;
    }
    // Users are looked at before TLS: a start that is refused makes nothing.
    onvif::Users mapUsers;
    if (!bLoopback && !onvif::loadUsers(p_strRoot, mapUsers, p_strError)) return false;
    if (!bLoopback && mapUsers.empty()) {
        p_strError =
            "beyond loopback the page needs a user to sign in, and there is no "
            "built-in one: add one with `sensorctl user NAME` (the password on "
            "standard input)";
        return false;
    }
    if (p_stOptions.tls &&
        !prepareTls(p_stOptions, p_strAddress, p_strRoot, p_objServer, p_strError))
        return false;
    if (bLoopback) return true;
    SignIns::Limits stLimits;
    stLimits.idle = p_stOptions.idle;
    stLimits.age = p_stOptions.sessionAge;
    // mapUsers is moved away here, so the test for an empty list has to stay above. The lambda
    // shares ownership of pUsers, which keeps it alive as long as the gate's parts hold fnUsers.
    auto pUsers = std::make_shared<onvif::LiveUsers>(p_strRoot, std::move(mapUsers));
    const std::function<onvif::Users()> fnUsers = [pUsers] { return pUsers->current(); };
    p_objServer.requireSignIn({std::make_shared<SignIns>(fnUsers, stLimits), p_stOptions.tls,
                               signInWords(p_vecRoutes),
                               std::make_shared<DigestDoor>(mediaPaths(), fnUsers)});
    if (p_stOptions.insecure)
        fprintf(stderr,
                "sensorctl serve: warning: plain HTTP on %s (--insecure): passwords and "
                "sessions cross the network readable by anyone on it\n",
                p_strAddress.c_str());
    return true;
}
