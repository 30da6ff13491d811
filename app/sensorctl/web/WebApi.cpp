/*
 * Turns requests into calls on the Api object and the results back into JSON. The table at the end
 * binds each method and path to a handler. A handler checks the query or body first, converts keys
 * and values to Given, calls the Api and builds the answer from the Result. Nothing is returned
 * for a refusal: the helpers throw ApiError, which ends the handler, and the caller of the route
 * answers with errorJson. Bodies must pass expectFields before a field is read, because the const
 * operator[] of the JSON library is undefined for a missing member.
 */
#include "WebApi.h"

#include <memory>
#include <set>

#include "Answers.h"
#include "Api.h"
#include "ApiWire.h"
#include "Json.h"

namespace {

using namespace sensorctl;

constexpr size_t kMaxPairs = 100;

// Quotes the client's value in a reason. It is the JSON form, so a text keeps its quotation marks,
// and invalid UTF-8 is replaced where dump would otherwise throw. The cut counts bytes: 40 stay
// whole, 41 become the first 40 and "...".
std::string shortText(const Json& p_json) {
    std::string strText = p_json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return strText.size() > 40 ? strText.substr(0, 40) + "..." : strText;
}

// A key or value of a request: a whole number or a text, as the API takes it.
Given givenOf(const Json& p_json, const std::string& p_strWhat) {
    // An unsigned value counts as an integer too, and one above INT64_MAX would turn negative in
    // the conversion. So 9223372036854775808 falls through to the refusal, as does a fraction such
    // as 1.5.
    if (p_json.is_number_integer() &&
        (!p_json.is_number_unsigned() || p_json.get<uint64_t>() <= (uint64_t)INT64_MAX))
        return given(p_json.get<int64_t>());
    if (p_json.is_string()) return given(p_json.get<std::string>());
    throw ApiError(
        400, because(Why::NameOrNumber, {{"field", p_strWhat}, {"given", shortText(p_json)}}));
}

// A field that only a whole number fits (a scheme).
Given numberOf(const Json& p_json, const std::string& p_strWhat) {
    if (!p_json.is_number_integer())
        throw ApiError(
            400, because(Why::WholeNumber, {{"field", p_strWhat}, {"given", shortText(p_json)}}));
    // The range is still checked there, so an integer too large for int64_t is refused with the
    // NameOrNumber reason.
    return givenOf(p_json, p_strWhat);
}

// A field that only a word fits (a mode).
Given wordOf(const Json& p_json, const std::string& p_strWhat) {
    if (!p_json.is_string())
        throw ApiError(400,
                       because(Why::Word, {{"field", p_strWhat}, {"given", shortText(p_json)}}));
    return given(p_json.get<std::string>());
}

// The body's fields: every required one present, none unknown.
void expectFields(const Json& p_body, const std::set<std::string>& p_setRequired,
                  const std::set<std::string>& p_setOptional = {}) {
    // Missing fields are looked for first, so a body with a misspelt required name is told what is
    // missing, not what is unknown.
    for (const std::string& strName : p_setRequired)
        if (!p_body.contains(strName))
            throw ApiError(400, because(Why::FieldMissing, {{"field", strName}}));
    for (const auto& item : p_body.items())
        if (!p_setRequired.count(item.key()) && !p_setOptional.count(item.key()))
            throw ApiError(400, because(Why::UnknownField, {{"field", shortText(item.key())}}));
}

std::string reasonOf(const Error& p_stError) { return p_stError.op + ": " + p_stError.message; }

// The operation's name goes into the English text only; the reason keeps its own wording and code.
ApiError refusedBy(const Error& p_stError) {
    return ApiError(400, reasonOf(p_stError), p_stError.why);
}

// The value of a result; a refusal is a bad request with the API's own reason.
template <class T>
T valueOf(Result<T> p_res) {
    if (!p_res.ok()) throw refusedBy(*p_res.error);
    // A member of a parameter is not moved implicitly, so without std::move the whole value would
    // be copied.
    return std::move(p_res.value);
}

Json paramsOf(const std::vector<KeyValue>& p_vecValues) {
    // Starts as an array so that no values give [] and not null.
    Json out = Json::array();
    for (const KeyValue& stValue : p_vecValues)
        out.push_back({{"id", stValue.id}, {"name", stValue.name}, {"value", stValue.value}});
    return {{"params", out}};
}

// A set is answered with what it applied and, for a key that does not apply
// now, a note that it was applied all the same.
Json applied(const SetOutcome& p_stOut) {
    // A set can be refused inside a Result that is itself ok, so valueOf alone does not catch it.
    // The error is then the whole answer, and the applied values are left out.
    if (p_stOut.refused) throw refusedBy(*p_stOut.refused);
    Json out = paramsOf(p_stOut.applied);
    if (!p_stOut.inactive.empty()) out["notes"] = p_stOut.inactive;
    return out;
}

uint64_t seenLines(const ApiRequest& p_req) {
    auto it = p_req.query.find("after");
    if (it == p_req.query.end()) return 0;
    const std::string& strText = it->second;
    // Nineteen digits at most reach 9999999999999999999, which fits in 64 bits, so stoull cannot
    // overflow. Allowing only digits also keeps out the signs and spaces that stoull would accept.
    if (strText.empty() || strText.size() > 19 ||
        strText.find_first_not_of("0123456789") != std::string::npos)
        throw ApiError(400, because(Why::LineNumber));
    return std::stoull(strText);
}

Json logOf(Result<LogLines> p_res) {
    const LogLines stLines = valueOf(std::move(p_res));
    return {{"entries", stLines.entries}, {"next", stLines.next}};
}

// The style as tabs of parameters, in the style's order.
Json style(Api& p_objApi) {
    Json tabs = Json::array();
    for (const StyleParam& stParam : valueOf(p_objApi.list())) {
        // Only the last tab is compared, so parameters of one tab must be adjacent in the list:
        // tabs A, A, B give two entries, but A, B, A give three. The empty test comes first
        // because back() needs an element.
        if (tabs.empty() || tabs.back()["key"] != stParam.tab)
            tabs.push_back({{"key", stParam.tab}, {"params", Json::array()}});
        tabs.back()["params"].push_back(toJson(stParam));
    }
    const StatusReport stStatus = valueOf(p_objApi.status());
    return {{"device", stStatus.device},
            {"detail", stStatus.detail},
            {"tabs", tabs},
            {"window", windowRuleJson()}};
}

Json params(Api& p_objApi, const ApiRequest& p_req) {
    auto it = p_req.query.find("keys");
    if (it == p_req.query.end()) {
        Json out = Json::array();
        for (const StyleParam& stParam : valueOf(p_objApi.list())) {
            // A parameter without a current value is still listed, with null.
            Json value = stParam.current ? Json(*stParam.current) : Json();
            out.push_back({{"id", stParam.id}, {"name", stParam.name}, {"value", value}});
        }
        return {{"params", out}};
    }
    std::vector<Given> vecKeys;
    // Splits at commas and skips empty pieces. For "a,,b" the pieces start at 0, 2 and 3, and the
    // second is empty. With no comma left, find gives npos, which min cuts to the size, so the
    // next start lies past the end and stops the loop. Keys stay texts here, even when they are
    // all digits.
    for (size_t nStart = 0, nComma; nStart <= it->second.size(); nStart = nComma + 1) {
        nComma = std::min(it->second.find(',', nStart), it->second.size());
        if (nComma > nStart) vecKeys.push_back(given(it->second.substr(nStart, nComma - nStart)));
    }
    if (vecKeys.empty()) throw ApiError(400, because(Why::NoKeys));
    const GetOutcome stGot = valueOf(p_objApi.get(vecKeys));
    // One failed key refuses the whole request, and the values that were read are dropped.
    if (!stGot.failed.empty()) {
        std::string strReason;
        for (const Error& stError : stGot.failed)
            strReason += (strReason.empty() ? "" : "; ") + reasonOf(stError);
        // One key the ISP gave nothing for is worded; several are listed as they are.
        throw ApiError(400, strReason,
                       stGot.failed.size() == 1 ? stGot.failed[0].why : said(strReason));
    }
    return paramsOf(stGot.values);
}

Json setParams(Api& p_objApi, const ApiRequest& p_req) {
    expectFields(p_req.body, {"pairs"}, {"keep"});
    const Json& pairs = p_req.body["pairs"];
    // Held as Json and not bool, so that a wrong type gets the reason below instead of an
    // exception from the library. Left out, it means true.
    const Json keep = p_req.body.value("keep", Json(true));
    if (!keep.is_boolean()) throw ApiError(400, because(Why::TrueOrFalse, {{"field", "keep"}}));
    // The array test is needed because an object has a size too.
    if (!pairs.is_array() || pairs.empty() || pairs.size() > kMaxPairs)
        throw ApiError(400, because(Why::PairList, {{"most", std::to_string(kMaxPairs)}}));
    std::vector<Pair> vecPairs;
    // The whole list is converted before the Api is called, so a malformed third pair leaves the
    // first two unapplied.
    for (const Json& pair : pairs) {
        if (!pair.is_object()) throw ApiError(400, because(Why::PairObject));
        expectFields(pair, {"key", "value"});
        vecPairs.push_back({givenOf(pair["key"], "key"), givenOf(pair["value"], "value")});
    }
    // A kept set is all or nothing; a preview shows as much as the ISP takes.
    if (keep.get<bool>()) return applied(valueOf(p_objApi.apply(vecPairs, false)));
    return applied(valueOf(p_objApi.set(vecPairs, false)));
}

Json restore(Api& p_objApi, const ApiRequest& p_req) {
    expectFields(p_req.body, {"key"});
    return applied(valueOf(p_objApi.restore({givenOf(p_req.body["key"], "key")})));
}

Json answer(const std::string& p_strAnswer) { return {{"answer", p_strAnswer}}; }

Json setClock(Api& p_objApi, const ApiRequest& p_req) {
    expectFields(p_req.body, {"time"});
    const Json& time = p_req.body["time"];
    // Must come before get_ref, which throws the library's own exception for another type.
    if (!time.is_string())
        throw ApiError(400, because(Why::TimeText, {{"given", shortText(time)}}));
    const std::string& strTime = time.get_ref<const std::string&>();
    std::optional<ClockTime> optTime;
    // The word "real" is passed on as an empty optional; any other text has to parse as a clock
    // time.
    if (strTime != "real") {
        ClockTime stTime;
        Reason stWhy;
        if (!parseClock(strTime, stTime, stWhy)) throw ApiError(400, "clock: " + stWhy.text, stWhy);
        optTime = stTime;
    }
    return answer(clockAnswer(valueOf(p_objApi.setClock(optTime))));
}

}  // namespace

Json errorJson(const ApiError& p_stError) {
    Json body = p_stError.why;
    body.erase("text");
    // what() may hold more than the erased text, such as the operation in front of it.
    body["error"] = p_stError.what();
    return body;
}

std::vector<ApiRoute> apiRoutes(Api& p_objApi) {
    Api* pApi = &p_objApi;
    using Handler = std::function<Json(Api&, const ApiRequest&)>;
    auto on = [pApi](const Handler& p_fn) {
        // Captures by value, since the returned handler outlives both this lambda and the function
        // passed to it.
        return [pApi, p_fn](const ApiRequest& p_req) { return p_fn(*pApi, p_req); };
    };
    // A change without arguments: its body must be {}.
    auto action = [pApi](const std::function<std::string(Api&)>& p_fn) {
        return [pApi, p_fn](const ApiRequest& p_req) {
            // An empty POST body arrives as {} and passes; any member is refused as unknown before
            // the action runs.
            expectFields(p_req.body, {});
            return answer(p_fn(*pApi));
        };
    };
    // For reset and last, the comma operator runs valueOf first, so a refusal throws before the
    // fixed answer is given. A path may appear once per method, as /api/params does for GET and
    // POST.
    return {
        {"GET", "/api/style", on([](Api& a, const ApiRequest&) { return style(a); })},
        {"GET", "/api/style/raw", on([](Api& a, const ApiRequest&) {
             return Json{{"xml", valueOf(a.style()) + "\n"}};
         })},
        {"GET", "/api/params", on(params)},
        {"POST", "/api/params", on(setParams)},
        {"POST", "/api/restore", on(restore)},
        {"POST", "/api/flush", action([](Api& a) { return flushAnswer(valueOf(a.flush())); })},
        {"POST", "/api/reset", action([](Api& a) { return valueOf(a.reset()), kResetAnswer; })},
        {"POST", "/api/last", action([](Api& a) { return valueOf(a.last()), kLastAnswer; })},
        {"GET", "/api/mode", on([](Api& a, const ApiRequest&) {
             return Json{{"mode", valueOf(a.mode()).automatic ? "auto" : "fixed"}};
         })},
        {"POST", "/api/mode", on([](Api& a, const ApiRequest& r) {
             expectFields(r.body, {"mode"});
             return answer(modeAnswer(valueOf(a.setMode(wordOf(r.body["mode"], "mode")))));
         })},
        {"GET", "/api/scheme", on([](Api& a, const ApiRequest&) {
             const SchemeReport stRep = valueOf(a.schemes());
             return Json{{"scheme", stRep.current}, {"factory", stRep.schemeSum}};
         })},
        {"POST", "/api/scheme", on([](Api& a, const ApiRequest& r) {
             expectFields(r.body, {"scheme"});
             return answer(
                 schemeAnswer(valueOf(a.selectScheme(numberOf(r.body["scheme"], "scheme")))));
         })},
        {"POST", "/api/clock", on(setClock)},
        {"GET", "/api/schemes",
         on([](Api& a, const ApiRequest&) { return toJson(valueOf(a.schemes())); })},
        {"GET", "/api/status",
         on([](Api& a, const ApiRequest&) { return toJson(valueOf(a.status())); })},
        {"GET", "/api/isp-log",
         on([](Api& a, const ApiRequest& r) { return logOf(a.ispLog(seenLines(r))); })},
        {"GET", "/api/video-log",
         on([](Api& a, const ApiRequest& r) { return logOf(a.videoLog(seenLines(r))); })},
    };
}
