/*
 * Runs the RTSP server on a GLib main loop in a thread of its own, while other threads start it,
 * change its streams and stop it. listen() builds the server, its session pool, sign-in and one
 * mount per stream before that thread starts. When a viewer needs a pipeline, the mount's factory
 * builds a media and onMediaConfigure() sets it up from the settings then in `streams`.
 * setStream() therefore stores new settings first and only then has apply() deal with the clients
 * already playing. stop() has the loop drop its clients and quit, then joins the thread; the
 * GStreamer objects are released after that.
 */
#include "RtspServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include "RtspAuth.h"
#include "RtspFeed.h"

namespace media {

namespace {

const char kRealm[] = "sensorctl";

// What a factory's signal handler gets. It holds the stream's name rather than its settings, so
// each new media looks up the settings of that moment.
struct Mount {
    RtspServer::Impl* impl;
    std::string name;
};

// Initialises GStreamer once per process. The outcome is kept in a static, so each later call
// reports the same error or the same success.
bool initGst(std::string& p_strError) {
    static std::once_flag s_once;
    static std::string s_strError;
    std::call_once(s_once, [] {
        GError* pError = nullptr;
        if (!gst_init_check(nullptr, nullptr, &pError)) {
            s_strError = std::string("GStreamer does not start: ") +
                         (pError ? pError->message : "no reason given");
            g_clear_error(&pError);
            return;
        }
        // Checked up front, so that a missing plugin fails start() with its name instead of
        // failing the first viewer's pipeline.
        for (const char* szElement : {"appsrc", "x264enc", "rtph264pay"}) {
            GstElementFactory* pFactory = gst_element_factory_find(szElement);
            if (!pFactory) {
                s_strError = std::string("GStreamer has no ") + szElement +
                             " (scripts/setup.sh installs the plugins)";
                return;
            }
            gst_object_unref(pFactory);
        }
    });
    p_strError = s_strError;
    return s_strError.empty();
}

}  // namespace

struct RtspServer::Impl {
    // Held by reference: the pictures must outlive the server.
    RtspPictures& pictures;
    RtspUsers users;
    mutable std::mutex mutex;  // guards streams
    std::vector<RtspStream> streams;
    int timeoutSeconds = RtspOptions().timeoutSeconds;

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GstRTSPServer* server = nullptr;
    GstRTSPAuth* auth = nullptr;
    GSource* listener = nullptr;
    GSource* cleanup = nullptr;
    std::set<std::string> knownUsers;  // on the server's thread only
    // Filled by listen() before the thread starts and left alone afterwards, so apply() searches
    // it without a lock. The mounts are allocated one by one, so the pointers given to the
    // factories stay valid as the vector grows.
    std::vector<std::unique_ptr<Mount>> mounts;
    std::thread thread;
    int port = 0;

    Impl(RtspPictures& p_objPictures, std::vector<RtspStream> p_vecStreams, RtspUsers p_fnUsers)
        : pictures(p_objPictures), users(std::move(p_fnUsers)), streams(std::move(p_vecStreams)) {}

    // Copies the stream out under the lock, so the caller works on settings that a setStream() at
    // the same time cannot change halfway.
    bool streamNamed(const std::string& p_strName, RtspStream& p_stStream) const {
        std::lock_guard<std::mutex> objLock(mutex);
        for (const RtspStream& stStream : streams)
            if (stStream.name == p_strName) {
                p_stStream = stStream;
                return true;
            }
        return false;
    }

    static void onMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* p_pMedia, gpointer p_pMount) {
        const Mount* pMount = static_cast<const Mount*>(p_pMount);
        RtspStream stStream;
        if (pMount->impl->streamNamed(pMount->name, stStream))
            feedRtspMedia(p_pMedia, stStream, pMount->impl->pictures, pMount->impl->context);
    }

    static void onNewSession(GstRTSPClient*, GstRTSPSession* p_pSession, gpointer p_pImpl) {
        gst_rtsp_session_set_timeout(p_pSession,
                                     guint(static_cast<Impl*>(p_pImpl)->timeoutSeconds));
    }

    // A viewer that stops reading leaves what it was sent unacknowledged: the kernel closes
    // its connection after the timeout, and the server drops it and its session. Until then
    // the server keeps a bounded backlog for it and drops what does not fit.
    static void dropWhenStalled(GstRTSPClient* p_pClient, int p_nSeconds) {
        GstRTSPConnection* pConnection = gst_rtsp_client_get_connection(p_pClient);
        GSocket* pSocket =
            pConnection ? gst_rtsp_connection_get_write_socket(pConnection) : nullptr;
        if (!pSocket) return;
        // TCP_USER_TIMEOUT counts in milliseconds: a timeout of 60 seconds is set as 60000.
        const unsigned nMilliseconds = unsigned(p_nSeconds) * 1000;
        setsockopt(g_socket_get_fd(pSocket), IPPROTO_TCP, TCP_USER_TIMEOUT, &nMilliseconds,
                   sizeof(nMilliseconds));
    }

    static void onClientConnected(GstRTSPServer*, GstRTSPClient* p_pClient, gpointer p_pImpl) {
        Impl* pImpl = static_cast<Impl*>(p_pImpl);
        dropWhenStalled(p_pClient, pImpl->timeoutSeconds);
        // Refreshed at each connection, so a user added, removed or given a new password counts
        // from the next connection on, without a restart.
        syncRtspUsers(pImpl->auth, pImpl->users(), pImpl->knownUsers);
        g_signal_connect(p_pClient, "new-session", G_CALLBACK(onNewSession), pImpl);
        g_signal_connect(p_pClient, "pre-play-request", G_CALLBACK(onPlay), nullptr);
    }

    static gboolean cleanupSessions(GstRTSPSessionPool* p_pPool, gpointer) {
        gst_rtsp_session_pool_cleanup(p_pPool);
        // Keeps the watch attached for later expiries; removing it here would leave dead sessions
        // counting against the pool's maximum.
        return G_SOURCE_CONTINUE;
    }

    // A new viewer of a stream already playing would wait for its next key picture; the
    // first has the media's first picture. Asked before the PLAY is served: the picture
    // comes with the next frame, which this thread pushes once the viewer's transport is on.
    static GstRTSPStatusCode onPlay(GstRTSPClient*, GstRTSPContext* p_pContext, gpointer) {
        // The context may carry the media directly or only through the session's media. With
        // neither there is nothing to prepare, and the request goes on as usual.
        GstRTSPMedia* pMedia = p_pContext->media;
        if (!pMedia && p_pContext->sessmedia)
            pMedia = gst_rtsp_session_media_get_media(p_pContext->sessmedia);
        if (!pMedia) return GST_RTSP_STS_OK;
        // The mark sits on the media itself, so a media built anew for a later viewer starts
        // without it. Its value only has to be non-null; it owns nothing.
        if (g_object_get_data(G_OBJECT(pMedia), "sensorctl-played"))
            requestKeyPicture(pMedia);
        else
            g_object_set_data(G_OBJECT(pMedia), "sensorctl-played", pMedia);
        return GST_RTSP_STS_OK;
    }

    // One pipeline a stream, its viewers each sent it on their own transport: a stream
    // is encoded once however many watch it. A factory keeps the stream's media while
    // anyone plays it, and builds a new one, newly configured and fed, for the next viewer
    // once the last has gone: a media once unprepared takes no more pictures.
    GstRTSPMediaFactory* newFactory(Mount* p_pMount) {
        GstRTSPMediaFactory* pFactory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(pFactory, kRtspLaunch);
        gst_rtsp_media_factory_set_shared(pFactory, TRUE);
        // Multicast is refused with 461, so that clients move on to what is served.
        gst_rtsp_media_factory_set_protocols(
            pFactory, GstRTSPLowerTrans(GST_RTSP_LOWER_TRANS_UDP | GST_RTSP_LOWER_TRANS_TCP));
        gst_rtsp_media_factory_add_role(pFactory, kRtspRole, GST_RTSP_PERM_MEDIA_FACTORY_ACCESS,
                                        G_TYPE_BOOLEAN, TRUE, GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT,
                                        G_TYPE_BOOLEAN, TRUE, nullptr);
        g_signal_connect(pFactory, "media-configure", G_CALLBACK(onMediaConfigure), p_pMount);
        return pFactory;
    }

    // Adding a factory at a path that has one replaces it. The mount points take over the new
    // factory, so it is not released here, while media the old one built play on.
    void mount(Mount* p_pMount) {
        GstRTSPMountPoints* pMounts = gst_rtsp_server_get_mount_points(server);
        gst_rtsp_mount_points_add_factory(pMounts, ("/" + p_pMount->name).c_str(),
                                          newFactory(p_pMount));
        g_object_unref(pMounts);
    }

    Mount* mountNamed(const std::string& p_strName) {
        for (const std::unique_ptr<Mount>& pMount : mounts)
            if (pMount->name == p_strName) return pMount.get();
        return nullptr;
    }

    bool listen(const RtspOptions& p_stOptions, std::string& p_strError) {
        timeoutSeconds = p_stOptions.timeoutSeconds;
        context = g_main_context_new();
        // The loop, the session watch and the listener share this private context, so the server
        // does not depend on a main loop elsewhere in the program.
        loop = g_main_loop_new(context, FALSE);
        server = gst_rtsp_server_new();
        gst_rtsp_server_set_address(server, p_stOptions.address.c_str());
        gst_rtsp_server_set_service(server, std::to_string(p_stOptions.port).c_str());
        GstRTSPSessionPool* pPool = gst_rtsp_server_get_session_pool(server);
        gst_rtsp_session_pool_set_max_sessions(pPool, guint(p_stOptions.maxSessions));
        // This source wakes the loop when a session is due to expire; the pool does not remove
        // expired sessions by itself.
        cleanup = gst_rtsp_session_pool_create_watch(pPool);
        g_source_set_callback(cleanup, G_SOURCE_FUNC(cleanupSessions), nullptr, nullptr);
        g_source_attach(cleanup, context);
        g_object_unref(pPool);
        // The server takes its own reference; this one is kept for onClientConnected() and
        // released in the destructor.
        auth = newRtspAuth(kRealm);
        gst_rtsp_server_set_auth(server, auth);
        g_signal_connect(server, "client-connected", G_CALLBACK(onClientConnected), this);
        // The mounts stand before the listener exists, so the first client already finds each
        // stream.
        for (const RtspStream& stStream : streams) {
            mounts.push_back(std::unique_ptr<Mount>(new Mount{this, stStream.name}));
            mount(mounts.back().get());
        }

        GError* pError = nullptr;
        // Binds the port here, on the caller's thread, so that a port in use is reported by
        // start(). On failure the thread is never started, and the destructor releases what was
        // built so far.
        listener = gst_rtsp_server_create_source(server, nullptr, &pError);
        if (!listener) {
            p_strError = "cannot listen on " + p_stOptions.address + " port " +
                         std::to_string(p_stOptions.port) + ": " +
                         (pError ? pError->message : "no reason given");
            g_clear_error(&pError);
            return false;
        }
        g_source_attach(listener, context);
        // Asked of the server rather than copied from the options: with port 0 the system chooses
        // one.
        port = gst_rtsp_server_get_bound_port(server);
        thread = std::thread([this] {
            // Makes the context the thread's default, so that GLib code run by the loop attaches
            // its sources here and not to the global context.
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            g_main_context_pop_thread_default(context);
        });
        return true;
    }

    // A new bitrate reaches the encoders playing; any other change ends the connections
    // playing the stream, and players that connect again get the new settings.
    struct Change {
        Impl* impl;
        RtspStream stream;
        bool bitrateOnly;
        // Set by applyToMedia() when the client being visited plays the stream.
        bool plays = false;
    };

    // Innermost of three nested visits: server to clients, client to sessions, session to media.
    // It notes a match in the Change and alters the running encoder only for a bitrate change; it
    // keeps the media in either case, as ending connections is left to applyToClient().
    static GstRTSPFilterResult applyToMedia(GstRTSPSession*, GstRTSPSessionMedia* p_pMedia,
                                            gpointer p_pChange) {
        Change* pChange = static_cast<Change*>(p_pChange);
        gint nMatched = 0;
        if (!gst_rtsp_session_media_matches(p_pMedia, ("/" + pChange->stream.name).c_str(),
                                            &nMatched))
            return GST_RTSP_FILTER_KEEP;
        pChange->plays = true;
        if (pChange->bitrateOnly) {
            // Getting the element adds a reference, released below; the media is only borrowed
            // from its session.
            GstElement* pBin =
                gst_rtsp_media_get_element(gst_rtsp_session_media_get_media(p_pMedia));
            if (GstElement* pEnc = gst_bin_get_by_name(GST_BIN(pBin), "enc")) {
                g_object_set(pEnc, "bitrate", guint(pChange->stream.bitrateKbps), nullptr);
                gst_object_unref(pEnc);
            }
            gst_object_unref(pBin);
        }
        return GST_RTSP_FILTER_KEEP;
    }

    static GstRTSPFilterResult applyToSession(GstRTSPClient*, GstRTSPSession* p_pSession,
                                              gpointer p_pChange) {
        gst_rtsp_session_filter(p_pSession, applyToMedia, p_pChange);
        return GST_RTSP_FILTER_KEEP;
    }

    static GstRTSPFilterResult applyToClient(GstRTSPServer*, GstRTSPClient* p_pClient,
                                             gpointer p_pChange) {
        Change* pChange = static_cast<Change*>(p_pChange);
        // One Change serves the whole walk, so the flag is cleared for each client; otherwise one
        // viewer of this stream would end the connections of the clients visited after it.
        pChange->plays = false;
        gst_rtsp_client_session_filter(p_pClient, applyToSession, p_pChange);
        return pChange->plays && !pChange->bitrateOnly ? GST_RTSP_FILTER_REMOVE
                                                       : GST_RTSP_FILTER_KEEP;
    }

    // Runs once on the server's thread, queued there by apply().
    static gboolean applyChange(gpointer p_pChange) {
        Change* pChange = static_cast<Change*>(p_pChange);
        gst_rtsp_server_client_filter(pChange->impl->server, applyToClient, pChange);
        return G_SOURCE_REMOVE;
    }

    void apply(const RtspStream& p_stOld, const RtspStream& p_stNew) {
        // Without a running thread there are no viewers to reach. Before start() the stored
        // settings are enough, since listen() and onMediaConfigure() read them later.
        if (!thread.joinable()) return;
        // The old stream with the new bitrate: if the compared fields then equal the new stream's,
        // nothing but the bitrate can differ among them. Going from 4000 to 2000 kbps alone keeps
        // viewers connected; changing fps from 25 to 15 as well ends their connections. Unchanged
        // settings count as bitrate only and disturb nobody.
        RtspStream stBitrate = p_stOld;
        stBitrate.bitrateKbps = p_stNew.bitrateKbps;
        const bool bBitrateOnly = stBitrate.width == p_stNew.width &&
                                  stBitrate.height == p_stNew.height &&
                                  stBitrate.fps == p_stNew.fps && stBitrate.gop == p_stNew.gop &&
                                  stBitrate.profile == p_stNew.profile;
        // A new factory at once: whoever asks from now on gets a media of the new settings,
        // not the one still playing the old until its viewers are ended.
        if (!bBitrateOnly) mount(mountNamed(p_stNew.name));
        // Freed however the call ends, run or dropped with a stopped server.
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT, applyChange, new Change{this, p_stNew, bBitrateOnly},
            [](gpointer p_pChange) { delete static_cast<Change*>(p_pChange); });
    }

    // Runs on the loop's thread. Clients are removed before the loop quits, while their
    // connections can still be closed from it.
    static gboolean closeAll(gpointer p_pImpl) {
        Impl* pImpl = static_cast<Impl*>(p_pImpl);
        gst_rtsp_server_client_filter(
            pImpl->server,
            [](GstRTSPServer*, GstRTSPClient*, gpointer) { return GST_RTSP_FILTER_REMOVE; },
            nullptr);
        g_main_loop_quit(pImpl->loop);
        return G_SOURCE_REMOVE;
    }

    // Does nothing before a start or on a second call, so the destructor can call it again. It
    // must not be called from the server's own thread, which cannot join itself.
    void stop() {
        if (thread.joinable()) {
            g_main_context_invoke(context, closeAll, this);
            thread.join();
        }
    }

    // The thread is joined first because it uses everything released below. The sources and the
    // server go before the context they ran on, and the null checks cover a server never started
    // or one that failed to listen.
    ~Impl() {
        stop();
        for (GSource* pSource : {listener, cleanup})
            if (pSource) {
                g_source_destroy(pSource);
                g_source_unref(pSource);
            }
        if (server) g_object_unref(server);
        if (auth) g_object_unref(auth);
        if (loop) g_main_loop_unref(loop);
        if (context) g_main_context_unref(context);
    }
};

RtspServer::RtspServer(RtspPictures& p_objPictures, std::vector<RtspStream> p_vecStreams,
                       RtspUsers p_fnUsers)
    : m_pImpl(new Impl(p_objPictures, std::move(p_vecStreams), std::move(p_fnUsers))) {}

RtspServer::~RtspServer() = default;

// Works once per object: `server` stays set after stop(), so a later call is refused.
// Initialisation comes first, since listen() creates GStreamer objects.
bool RtspServer::start(const RtspOptions& p_stOptions, std::string& p_strError) {
    if (m_pImpl->server) {
        p_strError = "the RTSP server runs already";
        return false;
    }
    return initGst(p_strError) && m_pImpl->listen(p_stOptions, p_strError);
}

int RtspServer::port() const { return m_pImpl->port; }

void RtspServer::stop() { m_pImpl->stop(); }

// Returns a copy, which later changes do not reach.
std::vector<RtspStream> RtspServer::streams() const {
    std::lock_guard<std::mutex> objLock(m_pImpl->mutex);
    return m_pImpl->streams;
}

// Replaces the settings of the stream with the same name; it cannot add or rename one. The new
// settings are checked before anything changes, so a refused stream leaves the old one as it was.
bool RtspServer::setStream(const RtspStream& p_stStream, std::string& p_strError) {
    p_strError = checkStream(p_stStream);
    if (!p_strError.empty()) return false;
    RtspStream stOld;
    {
        std::lock_guard<std::mutex> objLock(m_pImpl->mutex);
        auto it = std::find_if(
            m_pImpl->streams.begin(), m_pImpl->streams.end(),
            [&](const RtspStream& p_stOne) { return p_stOne.name == p_stStream.name; });
        if (it == m_pImpl->streams.end()) {
            p_strError = "no stream \"" + p_stStream.name + "\"";
            return false;
        }
        // The old settings are kept to tell apply() what differs.
        stOld = *it;
        *it = p_stStream;
    }
    // Called after the new settings are stored, because a media built by the new factory reads
    // them at once, and with the mutex released, because onMediaConfigure() takes it on another
    // thread.
    m_pImpl->apply(stOld, p_stStream);
    return true;
}

}  // namespace media
