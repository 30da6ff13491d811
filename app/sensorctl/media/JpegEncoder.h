// JPEG encoding of I420 frames through libjpeg-turbo.
#ifndef SENSORCTL_MEDIA_JPEGENCODER_H
#define SENSORCTL_MEDIA_JPEGENCODER_H

#include <string>

#include "Picture.h"

namespace sensorctl::media {

constexpr int kJpegQuality = 80;

// The image as a baseline JPEG, 4:2:0, at kJpegQuality; empty on failure.
std::string encodeJpeg(const isp_picture::Image& p_stImage);

}  // namespace sensorctl::media

#endif
