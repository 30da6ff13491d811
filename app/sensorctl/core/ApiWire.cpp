/*
 * Turns requests in JSON into calls on an Api, and results, refusals and change events back into
 * JSON. dispatch looks up the request's "op" in a table of handlers; each handler decodes the
 * arguments by the parameter types of its Api method, calls it and encodes what it returns. A
 * request that cannot be decoded is answered with a refusal in the same form as an operation's
 * own, so a client reads just one kind of answer. Preset texts travel as hex in both request types
 * that carry them.
 */
#include "ApiWire.h"

#include <functional>
#include <map>
#include <tuple>

#include "Hex.h"

namespace sensorctl {

using nlohmann::json;

void to_json(json& p_json, const Done&) { p_json = json::object(); }
void from_json(const json&, Done&) {}

// A reason of words only travels as its text.
void to_json(json& p_json, const Reason& p_stReason) {
    p_json = {{"text", p_stReason.text}};
    if (p_stReason.code.empty()) return;
    p_json["code"] = p_stReason.code;
    p_json["args"] = p_stReason.args;
    // Written only when there is one; the reader takes a missing "inner" as empty.
    if (!p_stReason.inner.empty()) p_json["inner"] = p_stReason.inner;
}

void from_json(const json& p_json, Reason& p_stReason) {
    // Cleared first, so that a reason reused as the target keeps no code or arguments from before
    // when only a text arrives.
    p_stReason = Reason{};
    p_json.at("text").get_to(p_stReason.text);
    if (!p_json.contains("code")) return;
    p_json.at("code").get_to(p_stReason.code);
    p_json.at("args").get_to(p_stReason.args);
    if (p_json.contains("inner")) p_json.at("inner").get_to(p_stReason.inner);
}

namespace {

// Undoes the hex that the to_json functions of the preset requests apply. A JSON string has to be
// valid UTF-8, while a preset's text comes from a file and may hold other bytes.
std::string textOf(const json& p_json) {
    std::string strText;
    if (!presets::unhex(p_json.at("text").get<std::string>(), strText))
        throw json::other_error::create(501, "text is not hex", &p_json);
    return strText;
}

}  // namespace

void to_json(json& p_json, const PresetImportRequest& p_stRequest) {
    p_json = {{"text", presets::hex(p_stRequest.text)},
              {"dryRun", p_stRequest.dryRun},
              {"force", p_stRequest.force},
              {"schemes", p_stRequest.schemes}};
}

void from_json(const json& p_json, PresetImportRequest& p_stRequest) {
    p_stRequest.text = textOf(p_json);
    p_json.at("dryRun").get_to(p_stRequest.dryRun);
    p_json.at("force").get_to(p_stRequest.force);
    // "schemes" has to be present even when no schemes were chosen, because at() throws on a
    // missing field.
    p_json.at("schemes").get_to(p_stRequest.schemes);
}

void to_json(json& p_json, const PresetDiffRequest& p_stRequest) {
    p_json = {{"against", p_stRequest.against},
              {"text", presets::hex(p_stRequest.text)},
              {"all", p_stRequest.all}};
}

void from_json(const json& p_json, PresetDiffRequest& p_stRequest) {
    p_json.at("against").get_to(p_stRequest.against);
    // "text" is required whatever "against" says; the sender writes it in each request.
    p_stRequest.text = textOf(p_json);
    p_json.at("all").get_to(p_stRequest.all);
}

namespace {

using Handler = std::function<json(Api&, const json&)>;

// An operation's arguments come as a JSON array in the order of its parameters.
template <class R, class... A>
Handler handlerFor(R (Api::*p_fn)(A...)) {
    return [p_fn](Api& p_objApi, const json& p_args) {
        // Decayed types make the tuple own its values: a const std::vector<Given>& parameter is
        // held as a std::vector<Given>, which lives until the call has returned. Each of these
        // types must be default constructible.
        std::tuple<std::decay_t<A>...> args;
        // For set the array is [pairs, keep], decoded by position; one that is too short or has a
        // wrong type throws before the operation runs. An operation without parameters does not
        // look at its arguments.
        if constexpr (sizeof...(A) > 0) args = p_args.get<std::tuple<std::decay_t<A>...>>();
        return json(std::apply([&](auto&... p_a) { return (p_objApi.*p_fn)(p_a...); }, args));
    };
}

// The names are what clients send as "op", so renaming one breaks a client that still uses the old
// name. A new Api operation can be called by request only once it has an entry here; onSession has
// none.
const std::map<std::string, Handler>& handlers() {
    static const std::map<std::string, Handler> kHandlers = {
        {"list", handlerFor(&Api::list)},
        {"get", handlerFor(&Api::get)},
        {"set", handlerFor(&Api::set)},
        {"apply", handlerFor(&Api::apply)},
        {"restore", handlerFor(&Api::restore)},
        {"all", handlerFor(&Api::all)},
        {"style", handlerFor(&Api::style)},
        {"flush", handlerFor(&Api::flush)},
        {"last", handlerFor(&Api::last)},
        {"reset", handlerFor(&Api::reset)},
        {"mode", handlerFor(&Api::mode)},
        {"setMode", handlerFor(&Api::setMode)},
        {"scheme", handlerFor(&Api::scheme)},
        {"selectScheme", handlerFor(&Api::selectScheme)},
        {"schemes", handlerFor(&Api::schemes)},
        {"status", handlerFor(&Api::status)},
        {"clock", handlerFor(&Api::clock)},
        {"setClock", handlerFor(&Api::setClock)},
        {"wait", handlerFor(&Api::wait)},
        {"lens", handlerFor(&Api::lens)},
        {"restoreAe", handlerFor(&Api::restoreAe)},
        {"ispLog", handlerFor(&Api::ispLog)},
        {"videoLog", handlerFor(&Api::videoLog)},
        {"debug", handlerFor(&Api::debug)},
        {"keyNames", handlerFor(&Api::keyNames)},
        {"choiceNames", handlerFor(&Api::choiceNames)},
        {"languageTags", handlerFor(&Api::languageTags)},
        {"root", handlerFor(&Api::root)},
        {"snapshot", handlerFor(&Api::snapshot)},
        {"exportPreset", handlerFor(&Api::exportPreset)},
        {"importPreset", handlerFor(&Api::importPreset)},
        {"diffPreset", handlerFor(&Api::diffPreset)},
        {"changeUser", handlerFor(&Api::changeUser)},
    };
    return kHandlers;
}

// Done is only a filler for the value; the answer's error, with "attach" as its operation, is what
// counts.
json refused(const std::string& p_strWhy) {
    return json(refusal<Done>(failure("attach", said(p_strWhy))));
}

}  // namespace

json dispatch(Api& p_objApi, const json& p_request) {
    // The order matters: reading a missing key of a const object with [] is undefined, so contains
    // comes first.
    if (!p_request.is_object() || !p_request.contains("op") || !p_request["op"].is_string())
        return refused("a request is an object with an \"op\"");
    auto it = handlers().find(p_request["op"].get<std::string>());
    if (it == handlers().end()) return refused("no operation " + p_request["op"].dump());
    try {
        // Without "args" an empty array is used, which suits the operations that take no
        // parameters; for the others decoding fails and the catch below refuses the request.
        return it->second(p_objApi, p_request.value("args", json::array()));
    } catch (const json::exception&) {
        return refused("the arguments do not fit the operation " + it->first);
    }
}

// Gives the fields alone, without the kind, so the sender has to name the event itself.
json changeData(const Change& p_stChange) {
    const std::string& strKind = p_stChange.kind;
    if (strKind == "values") return {{"params", p_stChange.params}, {"kept", p_stChange.kept}};
    if (strKind == "reload") return {{"why", p_stChange.why}};
    if (strKind == "scheme")
        return {{"scheme", p_stChange.scheme},
                {"previous", p_stChange.previous},
                {"automatic", p_stChange.automatic}};
    if (strKind == "mode") return {{"mode", p_stChange.mode}};
    if (strKind == "flush") return {{"scheme", p_stChange.scheme}, {"factory", p_stChange.factory}};
    if (strKind == "clock")
        return {{"time", formatClock(p_stChange.clock.time)},
                {"simulated", p_stChange.clock.simulated}};
    // "reset" ends here, having no fields, and so does a kind not listed above.
    return json::object();
}

}  // namespace sensorctl
