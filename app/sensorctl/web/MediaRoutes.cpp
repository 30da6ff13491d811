#include "MediaRoutes.h"

#include <stdlib.h>

#include <memory>

namespace {

const char kBoundary[] = "frame";
// A viewer waits this long for a frame before the writer is asked again, so
// that a stopping server is noticed.
constexpr std::chrono::milliseconds kFrameWait{500};

// A whole number from the query, or the default when it is absent.
bool readParam(const std::map<std::string, std::string>& p_mapParams, const char* p_szName,
               int& p_nValue, std::string& p_strWhy) {
    auto it = p_mapParams.find(p_szName);
    if (it == p_mapParams.end()) return true;
    char* pEnd = nullptr;
    const long n = strtol(it->second.c_str(), &pEnd, 10);
    if (it->second.empty() || *pEnd || n < 0 || n > 100000) {
        p_strWhy = std::string(p_szName) + " is not a whole number: " + it->second;
        return false;
    }
    p_nValue = (int)n;
    return true;
}

}  // namespace

RawRoute snapshotRoute(sensorctl::Api& p_objApi) {
    return {"/api/snapshot.jpg",
            [&p_objApi](const RawRequest&, RawResponse& p_res) {
                const sensorctl::Result<sensorctl::Snapshot> res = p_objApi.snapshot({});
                if (!res.ok()) {
                    p_res.status = 503;
                    p_res.contentType = "text/plain";
                    p_res.body = res.error->message + "\n";
                    return;
                }
                p_res.contentType = "image/jpeg";
                p_res.body.assign(res.value.jpeg.begin(), res.value.jpeg.end());
                p_res.headers["Cache-Control"] = "no-store";
            },
            "GET"};
}

StreamRoute mjpegRoute(sensorctl::media::FrameSource& p_objFrames) {
    return {"/api/stream.mjpeg", std::string("multipart/x-mixed-replace; boundary=") + kBoundary,
            [&p_objFrames](const std::map<std::string, std::string>& p_mapParams, int& p_nStatus,
                           std::string& p_strWhy) -> StreamWriter {
                sensorctl::media::StreamFormat stFormat{640, 360, 10, true};
                p_nStatus = 400;
                if (!readParam(p_mapParams, "width", stFormat.width, p_strWhy) ||
                    !readParam(p_mapParams, "height", stFormat.height, p_strWhy) ||
                    !readParam(p_mapParams, "fps", stFormat.fps, p_strWhy) ||
                    !sensorctl::media::validFormat(stFormat, p_strWhy))
                    return nullptr;
                // Shared: the writer is copied into the server's response.
                std::shared_ptr<sensorctl::media::FrameSource::Viewer> pViewer =
                    p_objFrames.watch(stFormat);
                auto pSeen = std::make_shared<uint64_t>(0);
                return [pViewer, pSeen](std::string& p_strPiece) {
                    const sensorctl::media::FramePtr pFrame = pViewer->next(*pSeen, kFrameWait);
                    if (!pFrame) return !pViewer->ended();
                    *pSeen = pFrame->sequence();
                    const std::string& strJpeg = pFrame->jpeg();
                    if (strJpeg.empty()) return false;
                    p_strPiece = std::string("--") + kBoundary +
                                 "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                 std::to_string(strJpeg.size()) + "\r\n\r\n" + strJpeg + "\r\n";
                    return true;
                };
            }};
}
