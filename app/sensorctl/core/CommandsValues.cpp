// The commands on values: list, get, set and preview, restore, all, style.
#include <iomanip>
#include <sstream>

#include "CommandCall.h"
#include "Json.h"
#include "tinyxml.h"

namespace sensorctl {

namespace {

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

std::string optionalText(const std::optional<int64_t>& p_optValue) {
    return p_optValue ? std::to_string(*p_optValue) : "?";
}
}  // namespace

Outcome Commands::list(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    refresh();
    m_objStyle.readValues(m_objSession.controller());
    if (p_call.json) {
        nlohmann::json j = nlohmann::json::array();
        for (const StyleParam& stParam : m_objStyle.params()) j.push_back(toJson(stParam));
        p_call.out << j.dump() << "\n";
        return Outcome::Ok;
    }
    for (const StyleParam& stParam : m_objStyle.params()) {
        p_call.out << std::setw(22) << m_objNames.nameOf(stParam.id) << " " << std::setw(5)
                   << stParam.id << " (" << stParam.type
                   << ") value=" << optionalText(stParam.current)
                   << " default=" << optionalText(stParam.factory);
        const std::string strRange = rangeText(stParam);
        if (!strRange.empty()) p_call.out << " " << strRange;
        p_call.out << " [" << stParam.tab << "]\n";
    }
    return Outcome::Ok;
}

Outcome Commands::get(Call& p_call) {
    std::vector<uint32_t> vecKeys;
    if (p_call.args.empty()) return p_call.usage("no KEY given");
    if (Outcome eRead = readKeys(p_call, vecKeys); eRead != Outcome::Ok) return eRead;
    Outcome eOutcome = Outcome::Ok;
    nlohmann::json j = nlohmann::json::array();
    for (uint32_t nKey : vecKeys) {
        int nValue = 0;
        if (!m_objSession.controller().getParameter((int)nKey, nValue)) {
            eOutcome = p_call.fail(m_objNames.nameOf(nKey) + ": the ISP gave no value");
            continue;
        }
        if (p_call.json)
            j.push_back({{"id", nKey}, {"name", m_objNames.nameOf(nKey)}, {"value", nValue}});
        else
            p_call.out << m_objNames.nameOf(nKey) << "="
                       << describeValue(m_objStyle.find(nKey), nValue) << "\n";
    }
    if (p_call.json) p_call.out << j.dump() << "\n";
    return eOutcome;
}

Outcome Commands::set(Call& p_call) {
    const bool bKeep = p_call.name == "set";
    std::vector<std::pair<uint32_t, uint32_t>> vecPairs;
    if (Outcome eRead = readPairs(p_call, vecPairs); eRead != Outcome::Ok) return eRead;
    Outcome eOutcome = Outcome::Ok;
    for (const auto& pair : vecPairs) {
        const std::string strName = m_objNames.nameOf(pair.first);
        int nResult =
            m_objSession.controller().setParameter((int)pair.first, (int)pair.second, bKeep);
        if (nResult != 0) {
            eOutcome =
                p_call.fail(strName + ": the ISP refused " + std::to_string((int32_t)pair.second) +
                            " (result " + std::to_string(nResult) + ")");
            break;
        }
        p_call.out << strName << "="
                   << describeValue(m_objStyle.find(pair.first), (int32_t)pair.second) << "\n";
    }
    return eOutcome;
}

Outcome Commands::restore(Call& p_call) {
    std::vector<uint32_t> vecKeys;
    if (p_call.args.empty()) return p_call.usage("no KEY given");
    if (Outcome eRead = readKeys(p_call, vecKeys); eRead != Outcome::Ok) return eRead;
    for (uint32_t nKey : vecKeys) {
        if (m_objSession.controller().restore((int)nKey) != 0)
            return p_call.fail(m_objNames.nameOf(nKey) + ": the current scheme does not hold it");
        int nValue = 0;
        m_objSession.controller().getParameter((int)nKey, nValue);
        p_call.out << m_objNames.nameOf(nKey) << "=" << describeValue(m_objStyle.find(nKey), nValue)
                   << "\n";
    }
    return Outcome::Ok;
}

Outcome Commands::all(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    std::string strOut;
    m_objSession.controller().getAllParameters(strOut);
    p_call.out << strOut << "\n";
    return Outcome::Ok;
}

Outcome Commands::style(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    const std::string strStyle = m_objSession.controller().getUIStyleFile();
    if (p_call.raw) {
        p_call.out << strStyle << "\n";
        return Outcome::Ok;
    }
    TiXmlDocument objDoc;
    objDoc.Parse(strStyle.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (objDoc.Error())
        return p_call.fail(std::string("the UI style does not parse: ") + objDoc.ErrorDesc());
    TiXmlPrinter objPrinter;
    objPrinter.SetIndent("  ");
    objDoc.Accept(&objPrinter);
    p_call.out << objPrinter.Str();
    return Outcome::Ok;
}
}  // namespace sensorctl
