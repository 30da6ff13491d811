/*
 * Decides whether one more answer may go out, by refilling two token buckets for the time passed
 * and then charging both or neither. Per-sender buckets are created on first sight and swept when
 * an unknown sender arrives.
 */
#include "ReplyLimiter.h"

#include <algorithm>

namespace onvif {

void ReplyLimiter::refill(Bucket& p_stBucket, int64_t p_nNowMs, double p_dRate, double p_dBurst) {
    // A clock reading earlier than the last one adds nothing. At 1 token a second, 250 ms add
    // 0.25.
    const int64_t nElapsed = std::max<int64_t>(0, p_nNowMs - p_stBucket.at);
    p_stBucket.tokens =
        std::min(p_dBurst, p_stBucket.tokens + static_cast<double>(nElapsed) * p_dRate / 1000.0);
    p_stBucket.at = p_nNowMs;
}

bool ReplyLimiter::allow(const std::string& p_strSender, int64_t p_nNowMs) {
    if (!m_bStarted) {
        m_stAll = {kBurst, p_nNowMs};
        m_bStarted = true;
    }
    refill(m_stAll, p_nNowMs, kPerSecond, kBurst);
    auto it = m_mapSenders.find(p_strSender);
    if (it == m_mapSenders.end()) {
        // Senders whose bucket is full again are remembered no longer.
        for (auto itOld = m_mapSenders.begin(); itOld != m_mapSenders.end();) {
            refill(itOld->second, p_nNowMs, kSenderPerSecond, kSenderBurst);
            itOld = itOld->second.tokens >= kSenderBurst ? m_mapSenders.erase(itOld) : ++itOld;
        }
        // More senders than that at once are refused until some are forgotten.
        if (m_mapSenders.size() >= kMaxSenders) return false;
        it = m_mapSenders.emplace(p_strSender, Bucket{kSenderBurst, p_nNowMs}).first;
    }
    refill(it->second, p_nNowMs, kSenderPerSecond, kSenderBurst);
    // Both are tested before either is charged, so a sender out of tokens does not drain the
    // shared bucket.
    if (m_stAll.tokens < 1 || it->second.tokens < 1) return false;
    m_stAll.tokens -= 1;
    it->second.tokens -= 1;
    return true;
}

}  // namespace onvif
