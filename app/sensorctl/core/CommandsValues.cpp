// The commands on values: list, get, set and preview, restore, all, style.
#include <iomanip>
#include <sstream>

#include "CommandCall.h"
#include "ControlNeeds.h"
#include "Json.h"
#include "tinyxml.h"

namespace sensorctl {

namespace {

// Gives an empty string for a parameter with neither range nor choices, which list() tests to
// avoid a stray blank. A choice without a name shows its index alone: 0 named "off" and a nameless
// 1 give "choices: 0=off 1".
std::string rangeText(const StyleParam& p_stParam) {
    std::ostringstream out;
    if (p_stParam.range)
        out << "min=" << p_stParam.range->first << " max=" << p_stParam.range->second;
    if (!p_stParam.choices.empty()) {
        out << "choices:";
        for (const Choice& stChoice : p_stParam.choices)
            out << " " << stChoice.index << (stChoice.name.empty() ? "" : "=" + stChoice.name);
    }
    return out.str();
}

// The "?" keeps a value that is not there apart from a real 0.
std::string optionalText(const std::optional<int64_t>& p_optValue) {
    return p_optValue ? std::to_string(*p_optValue) : "?";
}

void printValues(std::ostream& p_out, const std::vector<KeyValue>& p_vecValues) {
    for (const KeyValue& stValue : p_vecValues)
        p_out << stValue.name << "=" << stValue.shown << "\n";
}

}  // namespace

Outcome Commands::list(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<std::vector<StyleParam>> res = m_objApi.list();
    if (!res.ok()) return p_call.fail(*res.error);
    if (p_call.json) {
        nlohmann::json j = nlohmann::json::array();
        for (const StyleParam& stParam : res.value) j.push_back(toJson(stParam));
        p_call.out << j.dump() << "\n";
        return Outcome::Ok;
    }
    for (const StyleParam& stParam : res.value) {
        // setw holds for the next item only, so it is repeated for each column. It pads and never
        // cuts: a name longer than 22 characters shifts the rest of its line.
        p_call.out << std::setw(22) << stParam.shownName << " " << std::setw(5) << stParam.id
                   << " (" << stParam.type << ") value=" << optionalText(stParam.current)
                   << " default=" << optionalText(stParam.factory);
        const std::string strRange = rangeText(stParam);
        if (!strRange.empty()) p_call.out << " " << strRange;
        p_call.out << " [" << stParam.tab << "]";
        // needsText gets the whole list, since the conditions refer to other parameters by key and
        // their names have to be looked up there.
        if (stParam.inactive)
            p_call.out << " inactive (" << needsText(stParam.needs, res.value) << ")";
        p_call.out << "\n";
    }
    return Outcome::Ok;
}

Outcome Commands::get(Call& p_call) {
    if (p_call.args.empty()) return p_call.usage("no KEY given");
    Result<GetOutcome> res = m_objApi.get(readKeys(p_call));
    if (!res.ok()) return p_call.fail(*res.error);
    // Keys fail one by one: each failure is reported here and its return value dropped, while the
    // values that could be read are still printed below. Of three keys with one bad, two are
    // printed and the outcome is Failed.
    for (const Error& stError : res.value.failed) p_call.fail(stError);
    if (p_call.json) {
        nlohmann::json j = nlohmann::json::array();
        for (const KeyValue& stValue : res.value.values)
            j.push_back({{"id", stValue.id}, {"name", stValue.name}, {"value", stValue.value}});
        p_call.out << j.dump() << "\n";
    } else {
        printValues(p_call.out, res.value.values);
    }
    return res.value.failed.empty() ? Outcome::Ok : Outcome::Failed;
}

Outcome Commands::set(Call& p_call) {
    std::vector<Pair> vecPairs;
    if (Outcome eRead = readPairs(p_call, vecPairs); eRead != Outcome::Ok) return eRead;
    // The same method serves set and preview; the command's own name decides the flag passed here
    // and whether the scheme counts as unsaved below.
    Result<SetOutcome> res = m_objApi.set(vecPairs, p_call.name == "set");
    if (!res.ok()) return p_call.fail(*res.error);
    printValues(p_call.out, res.value.applied);
    // An inactive control is no refusal: its value has been applied, and the note on err only
    // tells that other settings keep it from counting.
    for (const Reason& stInactive : res.value.inactive)
        p_call.err << p_call.name << ": note: " << stInactive.text << "; applied all the same\n";
    // Runs even when a later pair was refused, because the pairs before it may already have
    // changed the scheme. The factory set is never marked as unsaved. If the scheme cannot be
    // read, neither the mark nor the note is made, and the outcome does not change.
    if (p_call.name == "set" && !res.value.applied.empty()) {
        Result<SchemeState> stScheme = m_objApi.scheme();
        if (stScheme.ok() && !stScheme.value.factory) m_setUnsaved.insert(stScheme.value.scheme);
        if (stScheme.ok() && stScheme.value.factory)
            p_call.err << "set: note: the factory set (scheme " << stScheme.value.scheme
                       << ") keeps no changes: applied to the ISP only; select a scheme below "
                       << stScheme.value.scheme << " to keep them\n";
    }
    // applied and refused can both be filled, so the applied values are printed first and the
    // refusal then decides the outcome.
    return res.value.refused ? p_call.fail(*res.value.refused) : Outcome::Ok;
}

Outcome Commands::restore(Call& p_call) {
    if (p_call.args.empty()) return p_call.usage("no KEY given");
    Result<SetOutcome> res = m_objApi.restore(readKeys(p_call));
    if (!res.ok()) return p_call.fail(*res.error);
    printValues(p_call.out, res.value.applied);
    // As in set(), a refusal does not hide the values already printed; it only turns the outcome
    // into a failure.
    return res.value.refused ? p_call.fail(*res.value.refused) : Outcome::Ok;
}

Outcome Commands::all(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<std::string> res = m_objApi.all();
    if (!res.ok()) return p_call.fail(*res.error);
    p_call.out << res.value << "\n";
    return Outcome::Ok;
}

Outcome Commands::style(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    Result<std::string> res = m_objApi.style();
    if (!res.ok()) return p_call.fail(*res.error);
    // Raw output leaves before the parser, so a style that does not parse can still be looked at.
    if (p_call.raw) {
        p_call.out << res.value << "\n";
        return Outcome::Ok;
    }
    TiXmlDocument objDoc;
    // Naming UTF-8 makes TinyXML read the text as such without going by the XML declaration. Parse
    // reports trouble only through Error(), so that is checked before anything is printed.
    objDoc.Parse(res.value.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (objDoc.Error())
        return p_call.fail(std::string("the UI style does not parse: ") + objDoc.ErrorDesc());
    TiXmlPrinter objPrinter;
    objPrinter.SetIndent("  ");
    objDoc.Accept(&objPrinter);
    // No line feed is added, as the printer ends its lines itself.
    p_call.out << objPrinter.Str();
    return Outcome::Ok;
}
}  // namespace sensorctl
