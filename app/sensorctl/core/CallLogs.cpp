/*
 * Collects what the video module was told and drains the simulated ISP's call log, then words
 * single entries as text. Taking empties a log, so each entry is handed out once, along with the
 * number lost since the take before.
 */
#include "CallLogs.h"

#include "KeyNames.h"

namespace sensorctl {

void VideoLog::add(int p_nKey, int p_nValue) {
    std::lock_guard<std::mutex> guard(m_mtx);
    // At the limit the oldest note makes room: the 1001st add without a take drops the first and
    // counts one lost.
    if (m_deqNotes.size() == kLimit) {
        m_deqNotes.pop_front();
        ++m_nDropped;
    }
    m_deqNotes.push_back({p_nKey, p_nValue});
}

std::vector<VideoNote> VideoLog::take(uint64_t& p_nDropped) {
    std::lock_guard<std::mutex> guard(m_mtx);
    std::vector<VideoNote> vecOut(m_deqNotes.begin(), m_deqNotes.end());
    m_deqNotes.clear();
    // Read and zeroed under the same lock as the notes, so a loss is reported by one take only.
    p_nDropped = m_nDropped;
    m_nDropped = 0;
    return vecOut;
}

std::vector<isp_sim::Call> takeIspCalls(uint64_t& p_nDropped) {
    uint64_t nBefore = 0;
    std::vector<isp_sim::Call> vecCalls = isp_sim::takeCalls(&nBefore);
    p_nDropped = nBefore;
    return vecCalls;
}

std::string describeIspCall(const isp_sim::Call& p_stCall, const KeyNames& p_objNames) {
    static const char* const kOptions[] = {"SET", "GET", "RANGE", "CORRECT", "STATUS"};
    std::string strText = p_stCall.opt >= 0 && p_stCall.opt <= 4
                              ? kOptions[p_stCall.opt]
                              : "OPT" + std::to_string(p_stCall.opt);
    strText += " " + std::to_string(p_stCall.cmd);
    const std::string strName = p_objNames.nameOf(p_stCall.cmd);
    // A name that is just the command's own number adds nothing and is left out.
    if (strName != std::to_string(p_stCall.cmd)) strText += " " + strName;
    // Words are stored unsigned but shown signed: 0xFFFFFFFF prints as -1.
    for (uint32_t nWord : p_stCall.words) strText += " " + std::to_string((int32_t)nWord);
    return strText;
}

std::string describeVideoNote(const VideoNote& p_stNote, const KeyNames& p_objNames) {
    std::string strText = std::to_string(p_stNote.key);
    const std::string strName = p_objNames.nameOf((uint32_t)p_stNote.key);
    if (strName != strText) strText += " " + strName;
    return strText + " " + std::to_string(p_stNote.value);
}

}  // namespace sensorctl
