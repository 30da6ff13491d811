// The RTSP streams of `sensorctl serve`, where this build has them.
#ifndef SERVESTREAMS_H
#define SERVESTREAMS_H

#include <memory>
#include <ostream>
#include <string>

#include "MediaStreams.h"

namespace sensorctl::media {
class FrameSource;
}

class ServeStreams {
  public:
    ServeStreams();
    ~ServeStreams();
    ServeStreams(const ServeStreams&) = delete;
    ServeStreams& operator=(const ServeStreams&) = delete;

    // Serves the root's stream settings on p_nPort (-1: none, unless p_bOnvif asks for the
    // default port). False, with the reason on standard error, when the streams cannot serve.
    bool start(const std::string& p_strRoot, sensorctl::media::FrameSource& p_objFrames,
               const std::string& p_strAddress, int p_nPort, bool p_bOnvif);
    // The streams as ONVIF shows and sets them.
    onvif::MediaStreams& settings() { return m_objSettings; }
    // The streams' rtsp://ADDRESS:PORT/ as a line on p_out, when they are served.
    void announce(std::ostream& p_out) const;

    struct Impl;

  private:
    // Settings that do not read are said at start, and the defaults serve.
    void loadSettings(const std::string& p_strRoot);

    std::unique_ptr<Impl> m_pImpl;
    onvif::MediaStreams m_objSettings;
    std::string m_strBase;
};

#endif
