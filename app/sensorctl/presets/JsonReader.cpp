#include "JsonReader.h"

#include <set>
#include <vector>

namespace sensorctl {

namespace {

using nlohmann::json;

// Follows the parser through the document, keeping the place it is at.
class Members {
  public:
    explicit Members(int p_nMaxDepth) : m_nMaxDepth(p_nMaxDepth) {}

    bool event(int p_nDepth, json::parse_event_t p_eEvent, const json& p_jParsed) {
        if (p_nDepth > m_nMaxDepth) throw JsonRefusal{JsonRefusal::TooDeep, place()};
        using E = json::parse_event_t;
        const bool bStarts = p_eEvent == E::object_start || p_eEvent == E::array_start;
        if ((bStarts || p_eEvent == E::value) && !m_vecFrames.empty() && m_vecFrames.back().array)
            ++m_vecFrames.back().count;
        if (bStarts) m_vecFrames.push_back({p_eEvent == E::array_start, 0, {}, {}});
        if (p_eEvent == E::object_end || p_eEvent == E::array_end) m_vecFrames.pop_back();
        if (p_eEvent == E::key) {
            Frame& stTop = m_vecFrames.back();
            stTop.key = p_jParsed.get<std::string>();
            if (!stTop.keys.insert(stTop.key).second)
                throw JsonRefusal{JsonRefusal::Twice, place()};
        }
        return true;
    }

  private:
    struct Frame {
        bool array;
        size_t count;  // elements begun so far
        std::set<std::string> keys;
        std::string key;  // the member being read
    };
    std::string place() const {
        std::string strPath;
        for (const Frame& stFrame : m_vecFrames)
            strPath += stFrame.array ? "[" + std::to_string(stFrame.count - 1) + "]"
                                     : (strPath.empty() ? "" : ".") + stFrame.key;
        return strPath.empty() ? "the document" : strPath;
    }
    int m_nMaxDepth;
    std::vector<Frame> m_vecFrames;
};

}  // namespace

json readJson(const std::string& p_strText, int p_nMaxDepth) {
    Members objMembers(p_nMaxDepth);
    const json::parser_callback_t fnMembers = [&](int p_nDepth, json::parse_event_t p_eEvent,
                                                  json& p_jParsed) {
        return objMembers.event(p_nDepth, p_eEvent, p_jParsed);
    };
    return json::parse(p_strText, fnMembers);
}

}  // namespace sensorctl
