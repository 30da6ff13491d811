#include "JpegEncoder.h"

#include <turbojpeg.h>

#include <memory>

namespace sensorctl::media {

std::string encodeJpeg(const isp_picture::Image& p_stImage) {
    // A handle per thread: turbojpeg handles are not shared between threads,
    // and making one per frame would cost its tables each time.
    thread_local std::unique_ptr<void, int (*)(tjhandle)> pHandle(tjInitCompress(), tjDestroy);
    if (!pHandle) return {};
    const unsigned char* planes[3] = {p_stImage.plane(0), p_stImage.plane(1), p_stImage.plane(2)};
    const int strides[3] = {p_stImage.stride(0), p_stImage.stride(1), p_stImage.stride(2)};
    unsigned char* pOut = nullptr;
    unsigned long nSize = 0;
    if (tjCompressFromYUVPlanes(pHandle.get(), planes, p_stImage.width, strides, p_stImage.height,
                                TJSAMP_420, &pOut, &nSize, kJpegQuality, 0) != 0) {
        tjFree(pOut);
        return {};
    }
    std::string strJpeg((const char*)pOut, nSize);
    tjFree(pOut);
    return strJpeg;
}

}  // namespace sensorctl::media
