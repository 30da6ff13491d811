#include "MediaRoutes.h"

#include <stdlib.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

namespace {

const char kBoundary[] = "frame";
const char kSnapshotPath[] = "/api/snapshot.jpg";
const char kStreamPath[] = "/api/stream.mjpeg";
constexpr size_t kMinPartBlock = 16 * 1024;
constexpr size_t kMaxPartBlock = 1024 * 1024;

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

// The newest frame at each pull, from the server's loop: the source wakes the
// server per frame, and a client still taking the last one misses those between.
std::shared_ptr<StreamBody> frameStream(
    std::unique_ptr<sensorctl::media::FrameSource::Viewer> p_pViewer,
    const sensorctl::media::StreamFormat& p_stFormat) {
    auto pBody = std::make_shared<StreamBody>();
    // Room for a part of a busy picture: a JPEG at quality 80 takes about a
    // byte for ten pixels, more as noise grows.
    pBody->block = std::clamp<size_t>((size_t)p_stFormat.width * p_stFormat.height / 4,
                                      kMinPartBlock, kMaxPartBlock);
    std::shared_ptr<sensorctl::media::FrameSource::Viewer> pViewer = std::move(p_pViewer);
    uint64_t nSeen = 0;
    pBody->pull = [pViewer, nSeen](std::string& p_strOut, bool) mutable {
        const sensorctl::media::FramePtr pFrame =
            pViewer->next(nSeen, std::chrono::milliseconds(0));
        if (!pFrame) return !pViewer->ended();
        nSeen = pFrame->sequence();
        const std::string& strJpeg = pFrame->jpeg();
        if (strJpeg.empty()) return false;
        p_strOut.append("--").append(kBoundary).append(
            "\r\nContent-Type: image/jpeg\r\nContent-Length: ");
        p_strOut.append(std::to_string(strJpeg.size()))
            .append("\r\n\r\n")
            .append(strJpeg)
            .append("\r\n");
        return true;
    };
    return pBody;
}

}  // namespace

RawRoute snapshotRoute(sensorctl::Api& p_objApi) {
    return {kSnapshotPath,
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

RawRoute mjpegRoute(sensorctl::media::FrameSource& p_objFrames) {
    return {kStreamPath,
            [&p_objFrames](const RawRequest& p_req, RawResponse& p_res) {
                sensorctl::media::StreamFormat stFormat{640, 360, 10, true};
                std::string strWhy;
                if (!readParam(p_req.query, "width", stFormat.width, strWhy) ||
                    !readParam(p_req.query, "height", stFormat.height, strWhy) ||
                    !readParam(p_req.query, "fps", stFormat.fps, strWhy) ||
                    !sensorctl::media::validFormat(stFormat, strWhy)) {
                    p_res.status = 400;
                    p_res.contentType = "application/json";
                    p_res.body = nlohmann::json{{"error", strWhy}}.dump();
                    return;
                }
                p_res.contentType = std::string("multipart/x-mixed-replace; boundary=") + kBoundary;
                p_res.headers["Cache-Control"] = "no-store";
                p_res.stream = frameStream(p_objFrames.watch(stFormat), stFormat);
            },
            "GET"};
}

std::vector<std::string> mediaPaths() { return {kSnapshotPath, kStreamPath}; }

FrameWake::FrameWake(sensorctl::media::FrameSource& p_objFrames, WebServer& p_objServer)
    : m_objFrames(p_objFrames) {
    m_objFrames.onFrame([&p_objServer] { p_objServer.wake(); });
}

FrameWake::~FrameWake() { m_objFrames.onFrame(nullptr); }

FrameWake addMediaRoutes(WebServer& p_objServer, sensorctl::Api& p_objApi,
                         sensorctl::media::FrameSource& p_objFrames) {
    p_objServer.addRawRoute(snapshotRoute(p_objApi));
    p_objServer.addRawRoute(mjpegRoute(p_objFrames));
    return FrameWake(p_objFrames, p_objServer);
}
