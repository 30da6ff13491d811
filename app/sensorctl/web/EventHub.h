// Changes pushed to the open pages: any thread publishes, and each event stream
// reads from a bounded backlog at its own pace, so a slow page holds up no one.
#ifndef EVENTHUB_H
#define EVENTHUB_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

class EventHub {
  public:
    static constexpr size_t kBacklog = 256;

    // Safe from any thread; never waits for a stream.
    void publish(const std::string& p_strEvent, const nlohmann::json& p_data);

    // The number of the last event published; a new stream starts after it.
    uint64_t last() const;
    // The events after p_nSeen as Server-Sent Events text, waiting up to
    // p_tWait for one; p_nSeen moves past them. A reader that fell behind the
    // backlog gets a "missed" event first, so that its page reads everything again.
    // Empty when nothing came or wake() was called.
    std::string next(uint64_t& p_nSeen, std::chrono::milliseconds p_tWait);
    // Ends every wait now (the server stops).
    void wake();
    // Called after each publish, on the publisher's thread; set before any publish.
    void onPublish(std::function<void()> p_fnListener) { m_fnListener = std::move(p_fnListener); }

  private:
    struct Event {
        uint64_t id;
        std::string text;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Event> m_deqEvents;
    uint64_t m_nLast = 0;
    uint64_t m_nWakes = 0;
    std::function<void()> m_fnListener;
};

#endif
