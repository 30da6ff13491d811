// The picture on the web: a snapshot and a multipart JPEG stream, both from
// the owner's one frame source.
#ifndef MEDIAROUTES_H
#define MEDIAROUTES_H

#include <string>
#include <vector>

#include "Api.h"
#include "FrameSource.h"
#include "WebServer.h"

// GET /api/snapshot.jpg: one 1280x720 JPEG, settled when nobody watches.
RawRoute snapshotRoute(sensorctl::Api& p_objApi);
// GET /api/stream.mjpeg[?width=W&height=H&fps=N]: the newest frame each turn
// (640x360 at 10 fps unless asked), as multipart/x-mixed-replace. The frames
// reach the client only if the source's onFrame wakes the server.
RawRoute mjpegRoute(sensorctl::media::FrameSource& p_objFrames);

// The paths of both, which players and ONVIF clients fetch themselves: beyond
// loopback HTTP Digest opens them as well as a page session does.
std::vector<std::string> mediaPaths();

// While it lives, each new frame wakes the server's parked streams.
class FrameWake {
  public:
    FrameWake(sensorctl::media::FrameSource& p_objFrames, WebServer& p_objServer);
    ~FrameWake();
    FrameWake(const FrameWake&) = delete;
    FrameWake& operator=(const FrameWake&) = delete;

  private:
    sensorctl::media::FrameSource& m_objFrames;
};

// Both routes on the server, its streams woken by the frames until the
// result, which must go before the server, is destroyed.
FrameWake addMediaRoutes(WebServer& p_objServer, sensorctl::Api& p_objApi,
                         sensorctl::media::FrameSource& p_objFrames);

#endif
