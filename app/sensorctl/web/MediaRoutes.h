// The picture on the web: a snapshot and a multipart JPEG stream, both from
// the owner's one frame source.
#ifndef MEDIAROUTES_H
#define MEDIAROUTES_H

#include "Api.h"
#include "FrameSource.h"
#include "WebServer.h"

// GET /api/snapshot.jpg: one 1280x720 JPEG, settled when nobody watches.
RawRoute snapshotRoute(sensorctl::Api& p_objApi);
// GET /api/stream.mjpeg[?width=W&height=H&fps=N]: the newest frame each turn
// (640x360 at 10 fps unless asked), as multipart/x-mixed-replace. The frames
// reach the client only if the source's onFrame wakes the server.
RawRoute mjpegRoute(sensorctl::media::FrameSource& p_objFrames);

#endif
