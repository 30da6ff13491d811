// The RTSP streams of `sensorctl serve`, where this build has them.
#ifndef SERVESTREAMS_H
#define SERVESTREAMS_H

#include <memory>
#include <ostream>
#include <string>

namespace sensorctl::media {
class FrameSource;
}

class ServeStreams {
  public:
    ServeStreams();
    ~ServeStreams();
    ServeStreams(const ServeStreams&) = delete;
    ServeStreams& operator=(const ServeStreams&) = delete;

    // Serves on p_nPort (-1: none, unless p_bOnvif asks for the default port). False, with
    // the reason on standard error, when the streams cannot serve.
    bool start(const std::string& p_strRoot, sensorctl::media::FrameSource& p_objFrames,
               const std::string& p_strAddress, int p_nPort, bool p_bOnvif);
    // The streams' rtsp://ADDRESS:PORT/ as a line on p_out, when they are served.
    void announce(std::ostream& p_out) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_pImpl;
    std::string m_strBase;
};

#endif
