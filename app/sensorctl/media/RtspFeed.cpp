#include "RtspFeed.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <vector>

namespace media {

// The profile filter makes x264 send what it is asked for (else Constrained Baseline). One
// thread an encoder gives a picture in one slice, which every player and ffprobe's frame
// count take as one frame.
#define RTSP_ENCODER                                                     \
    "x264enc name=enc tune=zerolatency speed-preset=veryfast threads=1 " \
    "option-string=scenecut=0 ! capsfilter name=profile"
const char kRtspEncoder[] = RTSP_ENCODER;
// config-interval=-1 repeats SPS and PPS at every key frame for viewers joining late.
const char kRtspLaunch[] =
    "( appsrc name=src ! " RTSP_ENCODER " ! rtph264pay name=pay0 pt=96 config-interval=-1 )";

namespace {

// Owned by its timer: freed when the timer is destroyed, so no tick outlives it.
struct Feed {
    GstAppSrc* src;
    std::unique_ptr<RtspPictureFeed> pictures;
    int fps;
    gint64 start;    // monotonic microseconds of the first picture
    guint64 pushed;  // pictures due so far
    std::vector<uint8_t> picture;
};

void freeFeed(gpointer p_pData) {
    Feed* pFeed = static_cast<Feed*>(p_pData);
    gst_object_unref(pFeed->src);
    delete pFeed;
}

gboolean pushPicture(gpointer p_pData) {
    Feed* pFeed = static_cast<Feed*>(p_pData);
    // The timer ticks twice a picture and the pictures keep to the clock, not to the ticks,
    // whose delays would add up to a lower rate; a picture missed is skipped, not caught up.
    const guint64 nDue =
        guint64(g_get_monotonic_time() - pFeed->start) * guint64(pFeed->fps) / G_USEC_PER_SEC + 1;
    if (pFeed->pushed >= nDue) return G_SOURCE_CONTINUE;
    pFeed->pushed = nDue;
    if (!pFeed->pictures->draw(pFeed->picture)) return G_SOURCE_CONTINUE;
    GstBuffer* pBuffer = gst_buffer_new_memdup(pFeed->picture.data(), pFeed->picture.size());
    // A full queue (an encoder behind) drops the picture rather than the viewer waiting.
    gst_app_src_push_buffer(pFeed->src, pBuffer);
    return G_SOURCE_CONTINUE;
}

void stopTimer(gpointer p_pSource) {
    g_source_destroy(static_cast<GSource*>(p_pSource));
    g_source_unref(static_cast<GSource*>(p_pSource));
}

const char* capsProfile(const std::string& p_strProfile) {
    return p_strProfile == "baseline" ? "constrained-baseline" : p_strProfile.c_str();
}

void configure(GstElement* p_pBin, const RtspStream& p_stStream) {
    GstElement* pSrc = gst_bin_get_by_name(GST_BIN(p_pBin), "src");
    GstCaps* pRaw = rtspRawCaps(p_stStream);
    const guint64 nPictureBytes = guint64(p_stStream.width) * p_stStream.height * 3 / 2;
    g_object_set(pSrc, "caps", pRaw, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp",
                 TRUE, "max-bytes", 2 * nPictureBytes, "leaky-type", 1 /* downstream */, nullptr);
    gst_caps_unref(pRaw);
    gst_object_unref(pSrc);
    configureRtspEncoder(p_pBin, p_stStream);
}

}  // namespace

GstCaps* rtspRawCaps(const RtspStream& p_stStream) {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                               p_stStream.width, "height", G_TYPE_INT, p_stStream.height,
                               "framerate", GST_TYPE_FRACTION, p_stStream.fps, 1, nullptr);
}

void configureRtspEncoder(GstElement* p_pBin, const RtspStream& p_stStream) {
    GstElement* pEnc = gst_bin_get_by_name(GST_BIN(p_pBin), "enc");
    GstElement* pProfile = gst_bin_get_by_name(GST_BIN(p_pBin), "profile");
    g_object_set(pEnc, "bitrate", guint(p_stStream.bitrateKbps), "key-int-max",
                 guint(p_stStream.gop), nullptr);
    GstCaps* pH264 = gst_caps_new_simple("video/x-h264", "profile", G_TYPE_STRING,
                                         capsProfile(p_stStream.profile), nullptr);
    g_object_set(pProfile, "caps", pH264, nullptr);
    gst_caps_unref(pH264);
    gst_object_unref(pProfile);
    gst_object_unref(pEnc);
}

void requestKeyPicture(GstRTSPMedia* p_pMedia) {
    GstElement* pBin = gst_rtsp_media_get_element(p_pMedia);
    if (!pBin) return;
    if (GstElement* pEnc = gst_bin_get_by_name(GST_BIN(pBin), "enc")) {
        GstPad* pOut = gst_element_get_static_pad(pEnc, "src");
        gst_pad_send_event(
            pOut, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
        gst_object_unref(pOut);
        gst_object_unref(pEnc);
    }
    gst_object_unref(pBin);
}

void feedRtspMedia(GstRTSPMedia* p_pMedia, const RtspStream& p_stStream,
                   RtspPictures& p_objPictures, GMainContext* p_pContext) {
    GstElement* pBin = gst_rtsp_media_get_element(p_pMedia);
    configure(pBin, p_stStream);
    GstElement* pSrc = gst_bin_get_by_name(GST_BIN(pBin), "src");
    gst_object_unref(pBin);
    Feed* pFeed = new Feed{GST_APP_SRC(pSrc),
                           p_objPictures.watch(p_stStream.width, p_stStream.height, p_stStream.fps),
                           p_stStream.fps,
                           g_get_monotonic_time(),
                           0,
                           {}};
    GSource* pTimer = g_timeout_source_new(guint(500 / p_stStream.fps));
    g_source_set_callback(pTimer, pushPicture, pFeed, freeFeed);
    g_source_attach(pTimer, p_pContext);
    // The media holds the timer: it stops when the media is unprepared or goes.
    g_object_set_data_full(G_OBJECT(p_pMedia), "sensorctl-feed", pTimer, stopTimer);
    g_signal_connect(p_pMedia, "unprepared", G_CALLBACK(+[](GstRTSPMedia* p_pGone, gpointer) {
                         g_object_set_data(G_OBJECT(p_pGone), "sensorctl-feed", nullptr);
                     }),
                     nullptr);
}

}  // namespace media
