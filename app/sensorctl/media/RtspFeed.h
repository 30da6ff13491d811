// One client's pipeline: configured for its stream and fed at the stream's rate.
#ifndef MEDIA_RTSPFEED_H
#define MEDIA_RTSPFEED_H

#include <gst/rtsp-server/rtsp-server.h>

#include "RtspPictures.h"
#include "RtspStreams.h"

namespace media {

// The pipeline each session gets; the feed finds its elements by these names.
extern const char kRtspLaunch[];

// Sets the encoder of p_pMedia to p_stStream and feeds it pictures from p_objPictures on
// p_pContext, until the media is unprepared. Runs on the server's own thread.
void feedRtspMedia(GstRTSPMedia* p_pMedia, const RtspStream& p_stStream,
                   RtspPictures& p_objPictures, GMainContext* p_pContext);

}  // namespace media

#endif
