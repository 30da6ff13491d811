#include "EncoderAlone.h"

#include <gst/app/gstappsrc.h>

#include <cstdio>
#include <string>

#include "RtspFeed.h"

EncoderAlone::EncoderAlone(const media::RtspStream& p_stStream,
                           const std::vector<std::vector<uint8_t>>& p_vecFrames)
    : m_stStream(p_stStream), m_vecFrames(p_vecFrames) {
    GError* pError = nullptr;
    m_pPipeline = gst_parse_launch(
        (std::string("appsrc name=src ! ") + media::kRtspEncoder + " ! fakesink sync=false")
            .c_str(),
        &pError);
    if (pError) {
        fprintf(stderr, "bench_rtsp: %s\n", pError->message);
        g_clear_error(&pError);
    }
    media::configureRtspEncoder(m_pPipeline, p_stStream);
    m_pSrc = gst_bin_get_by_name(GST_BIN(m_pPipeline), "src");
    GstCaps* pRaw = media::rtspRawCaps(p_stStream);
    g_object_set(m_pSrc, "caps", pRaw, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes",
                 guint64(2 * p_vecFrames.at(0).size()), nullptr);
    gst_caps_unref(pRaw);
}

EncoderAlone::~EncoderAlone() {
    gst_object_unref(m_pSrc);
    gst_object_unref(m_pPipeline);
}

void EncoderAlone::encode(int p_nFrames) {
    gst_element_set_state(m_pPipeline, GST_STATE_PLAYING);
    for (int i = 0; i < p_nFrames; ++i) {
        const std::vector<uint8_t>& vecFrame = m_vecFrames[size_t(i) % m_vecFrames.size()];
        GstBuffer* pBuffer = gst_buffer_new_memdup(vecFrame.data(), vecFrame.size());
        GST_BUFFER_PTS(pBuffer) = gst_util_uint64_scale(guint64(i), GST_SECOND, m_stStream.fps);
        GST_BUFFER_DURATION(pBuffer) = GST_SECOND / guint64(m_stStream.fps);
        gst_app_src_push_buffer(GST_APP_SRC(m_pSrc), pBuffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(m_pSrc));
    GstBus* pBus = gst_element_get_bus(m_pPipeline);
    if (GstMessage* pDone = gst_bus_timed_pop_filtered(
            pBus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
        gst_message_unref(pDone);
    gst_object_unref(pBus);
    gst_element_set_state(m_pPipeline, GST_STATE_NULL);
}
