#include "WebApi.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "Commands.h"

namespace {

using sensorctl::Commands;
using sensorctl::Outcome;

constexpr size_t kMaxPairs = 100;
constexpr size_t kMaxWord = 64;

// A request's texts become words of a command line: names, numbers, choice
// names such as "1/25" and times of day. Nothing else may pass, so a text can
// neither split the line, nor add a flag, nor quote.
bool isPlainWord(const std::string& p_str) {
    if (p_str.empty() || p_str.size() > kMaxWord || p_str.compare(0, 2, "--") == 0) return false;
    return std::all_of(p_str.begin(), p_str.end(), [](unsigned char c) {
        return isalnum(c) || (c != 0 && strchr("_./+:-", c));
    });
}

std::string shortText(const Json& p_json) {
    std::string strText = p_json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return strText.size() > 40 ? strText.substr(0, 40) + "..." : strText;
}

std::string word(const Json& p_json, const std::string& p_strWhat) {
    if (p_json.is_number_integer()) return p_json.dump();
    if (p_json.is_string()) {
        const std::string& strText = p_json.get_ref<const std::string&>();
        if (isPlainWord(strText)) return strText;
        throw ApiError(400, p_strWhat + " " + shortText(p_json) + " is not a name or a number");
    }
    throw ApiError(400, p_strWhat + " must be a name or a whole number, not " + shortText(p_json));
}

// The body's fields: every required one present, none unknown.
void expectFields(const Json& p_body, const std::set<std::string>& p_setRequired,
                  const std::set<std::string>& p_setOptional = {}) {
    for (const std::string& strName : p_setRequired)
        if (!p_body.contains(strName))
            throw ApiError(400, "the field \"" + strName + "\" is missing");
    for (const auto& item : p_body.items())
        if (!p_setRequired.count(item.key()) && !p_setOptional.count(item.key()))
            throw ApiError(400, "unknown field " + shortText(item.key()));
}

std::string reasonOf(const std::string& p_strErr) {
    std::string strOut;
    std::istringstream in(p_strErr);
    for (std::string strLine; std::getline(in, strLine);)
        if (!strLine.empty()) strOut += (strOut.empty() ? "" : "; ") + strLine;
    return strOut.empty() ? "the command failed" : strOut;
}

// What a line printed; a refused line is a bad request with the command's own reason.
std::string run(Commands& p_objCmds, const std::string& p_strLine) {
    std::ostringstream out, err;
    if (p_objCmds.run(p_strLine, out, err) != Outcome::Ok) throw ApiError(400, reasonOf(err.str()));
    return out.str();
}

Json runJson(Commands& p_objCmds, const std::string& p_strLine) {
    return Json::parse(run(p_objCmds, p_strLine + " --json"));
}

// Numbered log lines, so that each page asks only for what it has not seen
// while the log itself is read once, by this server.
class LogLines {
  public:
    static constexpr size_t kKept = 1000;

    void add(const std::string& p_strText) {
        std::istringstream in(p_strText);
        for (std::string strLine; std::getline(in, strLine);) {
            if (strLine.empty()) continue;
            m_deqLines.push_back(strLine);
            ++m_nLast;
            if (m_deqLines.size() > kKept) m_deqLines.pop_front();
        }
    }
    Json after(uint64_t p_nSeen) const {
        // A page that counted lines of an earlier server starts again from the first.
        if (p_nSeen > m_nLast) p_nSeen = 0;
        Json entries = Json::array();
        const uint64_t nFirst = m_nLast - m_deqLines.size() + 1;
        for (uint64_t n = std::max(p_nSeen + 1, nFirst); n <= m_nLast; ++n)
            entries.push_back(m_deqLines[n - nFirst]);
        return {{"entries", entries}, {"next", m_nLast}};
    }

  private:
    std::deque<std::string> m_deqLines;
    uint64_t m_nLast = 0;
};

uint64_t seenLines(const ApiRequest& p_req) {
    auto it = p_req.query.find("after");
    if (it == p_req.query.end()) return 0;
    const std::string& strText = it->second;
    if (strText.empty() || strText.size() > 19 ||
        strText.find_first_not_of("0123456789") != std::string::npos)
        throw ApiError(400, "after must be a line number");
    return std::stoull(strText);
}

struct Api {
    explicit Api(Commands& p_objCmds) : cmds(p_objCmds) {}
    Commands& cmds;
    LogLines isp, video;

    // The style as tabs of parameters, in the style's order.
    Json style() {
        Json tabs = Json::array();
        for (Json& param : runJson(cmds, "list")) {
            if (tabs.empty() || tabs.back()["key"] != param["tab"])
                tabs.push_back({{"key", param["tab"]}, {"params", Json::array()}});
            tabs.back()["params"].push_back(std::move(param));
        }
        Json status = runJson(cmds, "status");
        return {{"device", status["device"]}, {"detail", status["detail"]}, {"tabs", tabs}};
    }

    Json params(const ApiRequest& p_req) {
        auto it = p_req.query.find("keys");
        if (it == p_req.query.end()) {
            Json out = Json::array();
            for (const Json& param : runJson(cmds, "list"))
                out.push_back(
                    {{"id", param["id"]}, {"name", param["name"]}, {"value", param["current"]}});
            return {{"params", out}};
        }
        std::string strLine = "get";
        std::istringstream in(it->second);
        for (std::string strKey; std::getline(in, strKey, ',');)
            strLine += " " + word(strKey, "key");
        if (strLine == "get") throw ApiError(400, "keys names no key");
        return {{"params", runJson(cmds, strLine)}};
    }

    Json setParams(const ApiRequest& p_req) {
        expectFields(p_req.body, {"pairs"}, {"keep"});
        const Json& pairs = p_req.body["pairs"];
        const Json keep = p_req.body.value("keep", Json(true));
        if (!keep.is_boolean()) throw ApiError(400, "keep must be true or false");
        if (!pairs.is_array() || pairs.empty() || pairs.size() > kMaxPairs)
            throw ApiError(400, "pairs must be a list of 1 to " + std::to_string(kMaxPairs) +
                                    " {\"key\", \"value\"} objects");
        std::string strLine = keep.get<bool>() ? "set" : "preview";
        std::string strKeys = "get";
        for (const Json& pair : pairs) {
            if (!pair.is_object())
                throw ApiError(400, "each pair must be a {\"key\", \"value\"} object");
            expectFields(pair, {"key", "value"});
            const std::string strKey = word(pair["key"], "key");
            strLine += " " + strKey + "=" + word(pair["value"], "value");
            strKeys += " " + strKey;
        }
        run(cmds, strLine);
        if (keep.get<bool>()) return {{"params", runJson(cmds, strKeys)}};
        // A preview is not stored, so what was applied is the value as the style reads it.
        Json out = Json::array();
        for (const Json& pair : pairs) {
            const uint32_t nKey = *cmds.names().find(word(pair["key"], "key"));
            uint32_t nValue = 0;
            std::string strWhy;
            sensorctl::parseValue(cmds.style().find(nKey), word(pair["value"], "value"), nValue,
                                  strWhy);
            out.push_back(
                {{"id", nKey}, {"name", cmds.names().nameOf(nKey)}, {"value", (int32_t)nValue}});
        }
        return {{"params", out}};
    }

    Json restore(const ApiRequest& p_req) {
        expectFields(p_req.body, {"key"});
        const std::string strKey = word(p_req.body["key"], "key");
        run(cmds, "restore " + strKey);
        return {{"params", runJson(cmds, "get " + strKey)}};
    }

    Json action(const ApiRequest& p_req, const std::string& p_strLine) {
        expectFields(p_req.body, {});
        return {{"answer", reasonOf(run(cmds, p_strLine))}};
    }

    // A command that takes one word, the body's one field.
    Json setOne(const ApiRequest& p_req, const std::string& p_strCommand,
                const std::string& p_strField) {
        expectFields(p_req.body, {p_strField});
        const std::string strWord = word(p_req.body[p_strField], p_strField);
        return {{"answer", reasonOf(run(cmds, p_strCommand + " " + strWord))}};
    }

    Json log(const ApiRequest& p_req, LogLines& p_lines, const std::string& p_strCommand) {
        const uint64_t nSeen = seenLines(p_req);
        p_lines.add(run(cmds, p_strCommand));
        return p_lines.after(nSeen);
    }
};

}  // namespace

std::vector<ApiRoute> apiRoutes(Commands& p_objCommands) {
    auto pApi = std::make_shared<Api>(p_objCommands);
    // The session is driven by one request at a time, as a shell drives it.
    auto locked = [pApi](std::function<Json(Api&, const ApiRequest&)> p_fn) {
        return [pApi, p_fn](const ApiRequest& p_req) {
            std::lock_guard<std::mutex> guard(pApi->cmds.session().mutex());
            return p_fn(*pApi, p_req);
        };
    };
    return {
        {"GET", "/api/style", locked([](Api& a, const ApiRequest&) { return a.style(); })},
        {"GET", "/api/style/raw", locked([](Api& a, const ApiRequest&) {
             return Json{{"xml", run(a.cmds, "style --raw")}};
         })},
        {"GET", "/api/params", locked([](Api& a, const ApiRequest& r) { return a.params(r); })},
        {"POST", "/api/params", locked([](Api& a, const ApiRequest& r) { return a.setParams(r); })},
        {"POST", "/api/restore", locked([](Api& a, const ApiRequest& r) { return a.restore(r); })},
        {"POST", "/api/flush",
         locked([](Api& a, const ApiRequest& r) { return a.action(r, "flush"); })},
        {"POST", "/api/reset",
         locked([](Api& a, const ApiRequest& r) { return a.action(r, "reset"); })},
        {"POST", "/api/last",
         locked([](Api& a, const ApiRequest& r) { return a.action(r, "last"); })},
        {"GET", "/api/mode", locked([](Api& a, const ApiRequest&) {
             return Json{{"mode", runJson(a.cmds, "schemes")["mode"]}};
         })},
        {"POST", "/api/mode",
         locked([](Api& a, const ApiRequest& r) { return a.setOne(r, "mode", "mode"); })},
        {"GET", "/api/scheme", locked([](Api& a, const ApiRequest&) {
             const Json schemes = runJson(a.cmds, "schemes");
             return Json{{"scheme", schemes["current"]}, {"factory", schemes["factory"]}};
         })},
        {"POST", "/api/scheme",
         locked([](Api& a, const ApiRequest& r) { return a.setOne(r, "scheme", "scheme"); })},
        {"POST", "/api/clock",
         locked([](Api& a, const ApiRequest& r) { return a.setOne(r, "clock", "time"); })},
        {"GET", "/api/schemes",
         locked([](Api& a, const ApiRequest&) { return runJson(a.cmds, "schemes"); })},
        {"GET", "/api/status",
         locked([](Api& a, const ApiRequest&) { return runJson(a.cmds, "status"); })},
        {"GET", "/api/isp-log",
         locked([](Api& a, const ApiRequest& r) { return a.log(r, a.isp, "isp-log"); })},
        {"GET", "/api/video-log",
         locked([](Api& a, const ApiRequest& r) { return a.log(r, a.video, "video-log"); })},
    };
}
