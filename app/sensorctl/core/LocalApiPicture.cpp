// Snapshots from the camera's frame source.
#include "LocalApi.h"

namespace sensorctl {

namespace {

// Long enough for exposure and white balance to settle from any change.
constexpr double kSettleSeconds = 3;

}  // namespace

// The session's mutex is not taken here, unlike in the operations that use Held.
Result<Snapshot> LocalApi::snapshot(const SnapshotAsk& p_stAsk) {
    std::string strWhy;
    // The size is checked first, so a bad one is refused even when no frame source is running.
    if (!media::validFormat({p_stAsk.width, p_stAsk.height, 25}, strWhy))
        return refusal<Snapshot>(failure("snapshot", said(strWhy)));
    media::FrameSource* pFrames = m_objSession.frames();
    if (!pFrames) return refusal<Snapshot>(failure("snapshot", because(Why::NotRunning)));
    const media::FramePtr pFrame = pFrames->snapshot(p_stAsk.width, p_stAsk.height, kSettleSeconds);
    if (!pFrame) return refusal<Snapshot>(failure("snapshot", because(Why::NoFrame)));
    Snapshot stShot;
    // Size and scene come from the frame itself, not from the request.
    stShot.width = pFrame->width();
    stShot.height = pFrame->height();
    stShot.level = pFrame->scene().level;
    stShot.night = pFrame->scene().night;
    if (p_stAsk.jpeg) {
        const std::string& strJpeg = pFrame->jpeg();
        // An empty JPEG means encoding failed, and the whole snapshot is refused.
        if (strJpeg.empty())
            return refusal<Snapshot>(failure("snapshot", because(Why::EncoderFailed)));
        stShot.jpeg.assign(strJpeg.begin(), strJpeg.end());
    }
    // The zones are measured on the frame's image, so they can be asked for without a JPEG.
    if (p_stAsk.stats)
        stShot.zones = isp_picture::frameStats(pFrame->image(), pFrame->scene().zones,
                                               *pFrame->scene().zoneNames);
    return success(std::move(stShot));
}

}  // namespace sensorctl
