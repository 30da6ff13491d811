// Response times counted in buckets 1% wide, from 1 us to 100 s: a load that
// runs for minutes records them in the same few kilobytes, taken before the
// run, so the benchmark's own records never show as the server's memory.
#ifndef LATENCYHISTOGRAM_H
#define LATENCYHISTOGRAM_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class LatencyHistogram {
  public:
    LatencyHistogram() : m_vecCounts(kBuckets, 0) {}

    void add(double p_dSeconds) {
        const double dBucket = std::log(std::max(p_dSeconds, kLowest) / kLowest) / std::log(kStep);
        ++m_vecCounts[std::min((size_t)dBucket, kBuckets - 1)];
        ++m_nCount;
    }
    void merge(const LatencyHistogram& p_other) {
        for (size_t i = 0; i < kBuckets; ++i) m_vecCounts[i] += p_other.m_vecCounts[i];
        m_nCount += p_other.m_nCount;
    }
    // The upper edge of the bucket that holds the fraction p_dAt of the times.
    double percentile(double p_dAt) const {
        const uint64_t nRank = (uint64_t)(p_dAt * (double)m_nCount);
        uint64_t nSeen = 0;
        for (size_t i = 0; i < kBuckets; ++i) {
            nSeen += m_vecCounts[i];
            if (nSeen > nRank) return kLowest * std::pow(kStep, (double)(i + 1));
        }
        return kLowest * std::pow(kStep, (double)kBuckets);
    }

  private:
    static constexpr double kLowest = 1e-6;
    static constexpr double kStep = 1.01;
    static constexpr size_t kBuckets = 1852;  // 1.01^1852 > 1e8: up to 100 s

    std::vector<uint64_t> m_vecCounts;
    uint64_t m_nCount = 0;
};

#endif
