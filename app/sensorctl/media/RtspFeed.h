// A stream's pipeline, one for all its viewers: configured for its stream and fed at the
// stream's rate.
#ifndef MEDIA_RTSPFEED_H
#define MEDIA_RTSPFEED_H

#include <gst/rtsp-server/rtsp-server.h>

#include "RtspPictures.h"
#include "RtspStreams.h"

namespace media {

// The pipeline each stream gets; the feed finds its elements by these names.
extern const char kRtspLaunch[];
// Its encoder alone, raw I420 in and H.264 out, elements named as in kRtspLaunch.
extern const char kRtspEncoder[];

// Sets the encoder of a bin holding kRtspEncoder to p_stStream.
void configureRtspEncoder(GstElement* p_pBin, const RtspStream& p_stStream);
// The raw pictures p_stStream's encoder takes.
GstCaps* rtspRawCaps(const RtspStream& p_stStream);

// Makes the encoder of p_pMedia send a key picture next, with its parameter sets, so that a
// viewer joining a stream already playing sees a picture at once.
void requestKeyPicture(GstRTSPMedia* p_pMedia);

// Sets the encoder of p_pMedia to p_stStream and feeds it pictures from p_objPictures on
// p_pContext, until the media is unprepared. Runs on the server's own thread.
void feedRtspMedia(GstRTSPMedia* p_pMedia, const RtspStream& p_stStream,
                   RtspPictures& p_objPictures, GMainContext* p_pContext);

}  // namespace media

#endif
