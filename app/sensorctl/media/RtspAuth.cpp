/*
 * Builds the Digest sign-in of the RTSP server as a subclass of GstRTSPAuth with one method
 * replaced. newRtspAuth() makes the object and syncRtspUsers() fills it with names and passwords.
 * For a request, authenticateExact() lets the parent class check the answer first, then withdraws
 * the token if the answer names another uri.
 */
#include "RtspAuth.h"

namespace media {

const char kRtspRole[] = "viewer";

namespace {

// Set by initAuthClass() when GLib first builds the class, so it is ready before an object can
// call authenticateExact().
GstRTSPAuthClass* g_pParentClass = nullptr;

// The uri the Authorization header's Digest answer was made for; empty when there is none.
std::string digestUri(GstRTSPMessage* p_pRequest) {
    std::string strUri;
    GstRTSPAuthCredential** ppCredentials =
        gst_rtsp_message_parse_auth_credentials(p_pRequest, GST_RTSP_HDR_AUTHORIZATION);
    for (GstRTSPAuthCredential** pp = ppCredentials; pp && *pp; ++pp) {
        // Other schemes are passed over, so a uri parameter of theirs does not count.
        if ((*pp)->scheme != GST_RTSP_AUTH_DIGEST) continue;
        for (GstRTSPAuthParam** ppParam = (*pp)->params; ppParam && *ppParam; ++ppParam)
            if (g_ascii_strcasecmp((*ppParam)->name, "uri") == 0 && (*ppParam)->value)
                strUri = (*ppParam)->value;
    }
    gst_rtsp_auth_credentials_free(ppCredentials);
    return strUri;
}

gboolean authenticateExact(GstRTSPAuth* p_pAuth, GstRTSPContext* p_pContext) {
    if (!g_pParentClass->authenticate(p_pAuth, p_pContext)) return FALSE;
    if (!p_pContext->token || !p_pContext->request) return TRUE;
    GstRTSPMethod eMethod;
    const gchar* szUri = nullptr;
    GstRTSPVersion eVersion;
    if (gst_rtsp_message_parse_request(p_pContext->request, &eMethod, &szUri, &eVersion) !=
            GST_RTSP_OK ||
        !szUri || digestUri(p_pContext->request) != szUri)
        p_pContext->token = nullptr;  // no default token: the request is challenged afresh
    return TRUE;
}

void initAuthClass(gpointer p_pClass, gpointer) {
    g_pParentClass = GST_RTSP_AUTH_CLASS(g_type_class_peek_parent(p_pClass));
    GST_RTSP_AUTH_CLASS(p_pClass)->authenticate = authenticateExact;
}

GType exactAuthType() {
    static gsize s_nType = 0;
    // GLib takes a type name once per process, so the guard lets one thread register it while
    // others wait.
    if (g_once_init_enter(&s_nType)) {
        const GType nType = g_type_register_static_simple(
            GST_TYPE_RTSP_AUTH, "SensorctlRtspAuth", sizeof(GstRTSPAuthClass), initAuthClass,
            sizeof(GstRTSPAuth), nullptr, GTypeFlags(0));
        g_once_init_leave(&s_nType, nType);
    }
    return s_nType;
}

}  // namespace

GstRTSPAuth* newRtspAuth(const char* p_szRealm) {
    GstRTSPAuth* pAuth = GST_RTSP_AUTH(g_object_new(exactAuthType(), nullptr));
    gst_rtsp_auth_set_supported_methods(pAuth, GST_RTSP_AUTH_DIGEST);
    gst_rtsp_auth_set_realm(pAuth, p_szRealm);
    return pAuth;
}

void syncRtspUsers(GstRTSPAuth* p_pAuth, const std::map<std::string, std::string>& p_mapUsers,
                   std::set<std::string>& p_setKnown) {
    // Removing the old names first drops deleted users and replaces changed passwords.
    for (const std::string& strName : p_setKnown)
        gst_rtsp_auth_remove_digest(p_pAuth, strName.c_str());
    p_setKnown.clear();
    GstRTSPToken* pToken =
        gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, kRtspRole, nullptr);
    for (const auto& stUser : p_mapUsers) {
        gst_rtsp_auth_add_digest(p_pAuth, stUser.first.c_str(), stUser.second.c_str(), pToken);
        p_setKnown.insert(stUser.first);
    }
    // Each entry added holds its own reference to the shared token, so this releases just the one
    // made here.
    gst_rtsp_token_unref(pToken);
}

}  // namespace media
