// How often the discovery target answers: a token bucket for all senders
// and a smaller one per sender, so that forged Probes make the camera send
// little, to anyone.
#ifndef ONVIF_REPLYLIMITER_H
#define ONVIF_REPLYLIMITER_H

#include <stdint.h>

#include <map>
#include <string>

namespace onvif {

class ReplyLimiter {
  public:
    static constexpr double kPerSecond = 10, kBurst = 10;            // all senders
    static constexpr double kSenderPerSecond = 1, kSenderBurst = 3;  // one sender
    static constexpr size_t kMaxSenders = 256;

    // p_nNowMs: a steady clock in milliseconds. True when an answer to
    // p_strSender may go now, which takes one token from both buckets.
    bool allow(const std::string& p_strSender, int64_t p_nNowMs);

  private:
    struct Bucket {
        double tokens = 0;
        int64_t at = 0;
    };
    static void refill(Bucket& p_stBucket, int64_t p_nNowMs, double p_dRate, double p_dBurst);
    bool m_bStarted = false;
    Bucket m_stAll;
    std::map<std::string, Bucket> m_mapSenders;
};

}  // namespace onvif

#endif
