// The page's door beyond loopback: a request without a live session gets the
// sign-in page (a page) or 401 (the API and its event stream), except at the
// digest door's paths, which HTTP Digest opens too. Signing in and out is
// answered here; the ONVIF services keep a check of their own.
#ifndef SIGNINGATE_H
#define SIGNINGATE_H

#include <functional>
#include <memory>
#include <string>

#include "DigestDoor.h"
#include "SignIns.h"
#include "WebApi.h"
#include "WebServer.h"

struct SignInGate {
    std::shared_ptr<SignIns> signIns;
    bool tls = false;  // the cookie is then marked to travel over TLS alone
    // The sign-in page's words in a language (an id or tag; empty: the
    // camera's own), with the languages there are.
    std::function<Json(const std::string&)> words;
    std::shared_ptr<DigestDoor> digest = nullptr;  // none: a session is the only way in
};

// Before routing: true when the request was answered here; false lets it through.
bool answerAtGate(const SignInGate& p_stGate, const RawRequest& p_req, RawResponse& p_res);

// POST /api/signin and POST /api/signout, routes of their own.
void answerSignIn(const SignInGate& p_stGate, const RawRequest& p_req, RawResponse& p_res);
void answerSignOut(const SignInGate& p_stGate, const RawRequest& p_req, RawResponse& p_res);

#endif
