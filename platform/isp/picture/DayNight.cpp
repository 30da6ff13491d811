#include "Picture.h"

#include <math.h>

namespace isp_picture {

bool DayNight::update(const DayNightRule& p_stRule, int p_nLevel, const Moment& p_stMoment) {
    std::lock_guard<std::mutex> guard(m_mutex);
    switch (p_stRule.mode) {
        case 1:
            m_bNight = m_bPending = false;
            return m_bNight;
        case 2:
            m_bNight = true;
            m_bPending = false;
            return m_bNight;
        case 3: {
            const int nNow = (int)fmod(p_stMoment.timeOfDay / 60.0, 24 * 60.0);
            const int nFrom = p_stRule.nightStart, nTo = p_stRule.dayStart;
            m_bNight = nFrom <= nTo ? nNow >= nFrom && nNow < nTo : nNow >= nFrom || nNow < nTo;
            m_bPending = false;
            return m_bNight;
        }
        default:
            break;
    }
    const bool bWants = m_bNight ? p_nLevel > p_stRule.toDay : p_nLevel < p_stRule.toNight;
    if (!bWants) {
        m_bPending = false;
    } else if (!m_bPending || p_stMoment.elapsed < m_dSince) {
        m_bPending = true;
        m_dSince = p_stMoment.elapsed;
    } else if (p_stMoment.elapsed - m_dSince >= p_stRule.delay) {
        m_bNight = !m_bNight;
        m_bPending = false;
    }
    return m_bNight;
}

bool DayNight::night() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bNight;
}

}  // namespace isp_picture
