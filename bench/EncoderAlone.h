// The floor of the streams' CPU: the streams' encoder element, set as a stream sets it,
// taking the same frames as fast as it encodes them, and nothing after it. A file of its
// own: GLib's names clash with the host framework's, which the camera's benchmarks include.
#ifndef ENCODERALONE_H
#define ENCODERALONE_H

#include <stdint.h>

#include <vector>

#include "RtspStreams.h"

struct _GstElement;

class EncoderAlone {
  public:
    // p_vecFrames (I420 at the stream's size) must outlive the encoder.
    EncoderAlone(const media::RtspStream& p_stStream,
                 const std::vector<std::vector<uint8_t>>& p_vecFrames);
    ~EncoderAlone();
    EncoderAlone(const EncoderAlone&) = delete;
    EncoderAlone& operator=(const EncoderAlone&) = delete;

    // Encodes p_nFrames of the frames in turn, from a key picture, and returns once done.
    void encode(int p_nFrames);

  private:
    media::RtspStream m_stStream;
    const std::vector<std::vector<uint8_t>>& m_vecFrames;
    _GstElement* m_pPipeline = nullptr;
    _GstElement* m_pSrc = nullptr;
};

#endif
