// The camera's RTSP server: H.264 over RTP, UDP or interleaved on the RTSP
// connection. Each stream is encoded once for all its viewers, each sent it on
// its own, so that one leaving or stalling stops no other. Every request signs
// in with Digest as RTSP clients speak it (MD5, no qop).
#ifndef MEDIA_RTSPSERVER_H
#define MEDIA_RTSPSERVER_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RtspPictures.h"
#include "RtspStreams.h"

namespace media {

struct RtspOptions {
    static constexpr int kDefaultPort = 8554;
    std::string address = "127.0.0.1";
    int port = kDefaultPort;  // 0 takes a free one
    int maxSessions = 20;     // one more is refused with 503
    // A session that has not been heard of for this long ends; a viewer over TCP that stops
    // reading is dropped once its send backlog is full for this long.
    int timeoutSeconds = kSessionTimeoutSeconds;
};

// name -> password; read again for every new connection, so changed users apply at once.
using RtspUsers = std::function<std::map<std::string, std::string>()>;

class RtspServer {
  public:
    RtspServer(RtspPictures& p_objPictures, std::vector<RtspStream> p_vecStreams,
               RtspUsers p_fnUsers);
    ~RtspServer();
    RtspServer(const RtspServer&) = delete;
    RtspServer& operator=(const RtspServer&) = delete;

    // Listens and serves on a thread of its own until stop(). False with the reason.
    bool start(const RtspOptions& p_stOptions, std::string& p_strError);
    int port() const;
    void stop();

    std::vector<RtspStream> streams() const;
    // Sessions set up from now on play the new settings. Those playing the stream take a new
    // bitrate as they play; any other change ends their connections, so that players connect
    // again to the new settings. False with the reason for settings that cannot be encoded
    // or a stream that does not exist.
    bool setStream(const RtspStream& p_stStream, std::string& p_strError);

    struct Impl;

  private:
    std::unique_ptr<Impl> m_pImpl;
};

// Where GStreamer keeps its plugin registry: GST_REGISTRY when set, else a writable cache
// folder of this user (a camera's home may be read-only). Call before anything else of
// GStreamer's.
void pointGstRegistry();

}  // namespace media

#endif
