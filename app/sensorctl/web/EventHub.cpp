/*
 * Numbers published events, keeps them as ready Server-Sent Events text and hands each reader
 * those past its own position. publish() and wake() raise counters under the mutex and then
 * notify; next() sleeps until either counter moves or its time is up. Readers hold their own
 * position, so the hub keeps no list of them.
 */
#include "EventHub.h"

namespace {

// A line break in a name would end the event early and start another.
std::string eventName(const std::string& p_strEvent) {
    std::string strName = p_strEvent;
    for (char& c : strName)
        if (c == '\n' || c == '\r') c = '_';
    return strName;
}

}  // namespace

void EventHub::publish(const std::string& p_strEvent, const nlohmann::json& p_data) {
    // dump() without indent writes one line, as a "data:" field must be.
    const std::string strData =
        p_data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_nLast;
        m_deqEvents.push_back({m_nLast, "id: " + std::to_string(m_nLast) + "\nevent: " +
                                            eventName(p_strEvent) + "\ndata: " + strData + "\n\n"});
        if (m_deqEvents.size() > kBacklog) m_deqEvents.pop_front();
    }
    m_cond.notify_all();
    if (m_fnListener) m_fnListener();
}

uint64_t EventHub::last() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nLast;
}

std::string EventHub::next(uint64_t& p_nSeen, std::chrono::milliseconds p_tWait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A count rather than a flag: each waiter compares it with its own copy, and nobody has to
    // reset it.
    const uint64_t nWakes = m_nWakes;
    m_cond.wait_for(lock, p_tWait, [&] { return m_nLast > p_nSeen || m_nWakes != nWakes; });
    std::string strText;
    if (m_nLast <= p_nSeen) return strText;
    // With a backlog starting at 45, a reader at 44 has missed nothing (45 > 45 is false), while
    // one at 40 has lost 41 to 44.
    if (m_deqEvents.front().id > p_nSeen + 1) strText = "event: missed\ndata: {}\n\n";
    for (const Event& event : m_deqEvents)
        if (event.id > p_nSeen) strText += event.text;
    p_nSeen = m_nLast;
    return strText;
}

void EventHub::wake() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_nWakes;
    }
    m_cond.notify_all();
}
