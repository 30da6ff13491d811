// The camera's streams as the Media service shows and sets them: how each is
// encoded, kept in "onvif_streams.json" in the device root so that a restart
// serves the same, and where they are served, if they are.
#ifndef ONVIF_MEDIASTREAMS_H
#define ONVIF_MEDIASTREAMS_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RtspStreams.h"

namespace onvif {

class MediaStreams {
  public:
    // A change of a served stream; false with the reason when it is not taken.
    using Apply = std::function<bool(const media::RtspStream&, std::string&)>;

    MediaStreams();

    // Reads the root's file. A file that does not read, or holds settings outside the
    // options, leaves the defaults in use: false, with the reason. The file is left as
    // it is until a change rewrites it.
    bool load(const std::string& p_strRoot, std::string& p_strError);
    const std::vector<media::RtspStream>& streams() const { return m_vecStreams; }
    const media::RtspStream* stream(const std::string& p_strName) const;

    // Once the streams are served: their RTSP port and how a change reaches them.
    void served(int p_nPort, Apply p_fnApply);
    int port() const { return m_nPort; }  // 0 while nothing is served
    // Why nothing is served, for a client that asks for a stream.
    void unserved(std::string p_strWhy) { m_strUnserved = std::move(p_strWhy); }
    const std::string& whyUnserved() const { return m_strUnserved; }

    // A change within the options: kept in the root, then applied to the stream served.
    // False with the reason, and nothing changed, when the file cannot be written.
    bool set(const media::RtspStream& p_stStream, std::string& p_strError);

  private:
    std::string m_strPath;
    std::vector<media::RtspStream> m_vecStreams;
    int m_nPort = 0;
    Apply m_fnApply;
    std::string m_strUnserved = "the streams are not started";
};

}  // namespace onvif

#endif
