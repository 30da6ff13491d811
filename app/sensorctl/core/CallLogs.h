// What reached the simulated ISP and the video module, read since the last look.
#ifndef SENSORCTL_CALLLOGS_H
#define SENSORCTL_CALLLOGS_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "isp_sim.h"

namespace sensorctl {

class KeyNames;

struct VideoNote {
    int key;
    int value;
};

// The notifications the host's video module received, the last kLimit kept.
class VideoLog {
  public:
    static constexpr size_t kLimit = 1000;

    void add(int p_nKey, int p_nValue);
    // The notes since the last take, oldest first; p_nDropped counts those lost to the bound.
    std::vector<VideoNote> take(uint64_t& p_nDropped);

  private:
    std::mutex m_mtx;
    std::deque<VideoNote> m_deqNotes;
    uint64_t m_nDropped = 0;
};

// The ISP calls since the last take, oldest first; p_nDropped counts those
// that the simulated ISP's bounded log lost in between.
std::vector<isp_sim::Call> takeIspCalls(uint64_t& p_nDropped);

// "SET 34 brightness 70": option, command, the command's key name, the words.
std::string describeIspCall(const isp_sim::Call& p_stCall, const KeyNames& p_objNames);
// "2384 mirror 1"
std::string describeVideoNote(const VideoNote& p_stNote, const KeyNames& p_objNames);

}  // namespace sensorctl

#endif
