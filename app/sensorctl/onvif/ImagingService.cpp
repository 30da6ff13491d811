// The Imaging service's settings and options, through the mapping table. A
// group of the schema (Exposure, WhiteBalance, ...) opens with its mode: the
// first line of the group in the table.
#include <string.h>

#include <set>

#include "FocusMove.h"
#include "Operations.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

using sensorctl::StyleParam;

struct Place {
    std::string group;  // empty for a field of the settings themselves
    std::string leaf;
};

// Splits at the first dot: "WhiteBalance.CrGain" is the leaf CrGain in the group WhiteBalance, and
// "Brightness" is a leaf with an empty group.
Place placeOf(const std::string& p_strField) {
    const size_t nDot = p_strField.find('.');
    if (nDot == std::string::npos) return {"", p_strField};
    return {p_strField.substr(0, nDot), p_strField.substr(nDot + 1)};
}

// The schema names a few options other than the settings they bound.
std::string optionName(const std::string& p_strField) {
    // Keyed by the full dotted name, but the second name replaces the leaf alone; getOptions still
    // takes the group from placeOf. A field not listed keeps its leaf as the option's name.
    static const std::pair<const char*, const char*> kRenamed[] = {
        {"IrCutFilter", "IrCutFilterModes"},
        {"Focus.AutoFocusMode", "AutoFocusModes"},
        {"WhiteBalance.CrGain", "YrGain"},
        {"WhiteBalance.CbGain", "YbGain"},
    };
    for (const auto& stRename : kRenamed)
        if (p_strField == stRename.first) return stRename.second;
    return placeOf(p_strField).leaf;
}

// Both pointers are borrowed: the field lies in the context's table and the parameter is what the
// context returned for its key. Build the list anew for each request instead of keeping it.
struct Offered {
    const MapField* field;
    const StyleParam* param;
};

// The fields the style offers now, groups without their mode left out.
std::vector<Offered> offeredFields(OnvifContext& p_ctx) {
    std::vector<Offered> vecOut;
    std::set<std::string> setSeen, setOpen;
    for (const MapField& stField : p_ctx.map.fields()) {
        // Skipped before the group is noted, so a lens line never counts as the mode that opens a
        // group.
        if (stField.kind == MapField::Lens) continue;
        const StyleParam* pParam = p_ctx.param(stField.key);
        const Place stPlace = placeOf(stField.field);
        // The group is noted as seen before the field is tested. If the mode is not offered, the
        // next line of the group is therefore no longer the first and cannot open the group in its
        // place, and the whole group stays out.
        const bool bFirst = setSeen.insert(stPlace.group).second;
        if (!offered(stField, pParam)) continue;
        if (!stPlace.group.empty()) {
            if (bFirst) setOpen.insert(stPlace.group);
            if (!setOpen.count(stPlace.group)) continue;
        }
        vecOut.push_back({&stField, pParam});
    }
    return vecOut;
}

// Finds the group's element or makes it on first use, so all leaves of a group land in one element
// even if their lines in the table are apart. An empty group gives the parent itself.
pugi::xml_node groupNode(pugi::xml_node p_parent, const std::string& p_strGroup) {
    if (p_strGroup.empty()) return p_parent;
    const std::string strName = "tt:" + p_strGroup;
    pugi::xml_node node = p_parent.child(strName.c_str());
    return node ? node : p_parent.append_child(strName.c_str());
}

std::optional<SoapFault> getImagingSettings(OnvifContext& p_ctx, pugi::xml_node p_request,
                                            pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    pugi::xml_node settings =
        p_body.append_child("timg:GetImagingSettingsResponse").append_child("timg:ImagingSettings");
    // One list serves both the request for the values and the writing of the reply, so the keys
    // asked for and the fields written cannot differ.
    const std::vector<Offered> vecOffered = offeredFields(p_ctx);
    std::vector<sensorctl::Given> vecKeys;
    vecKeys.reserve(vecOffered.size());
    for (const Offered& stOffered : vecOffered)
        vecKeys.push_back(sensorctl::given(stOffered.field->key));
    const sensorctl::Result<sensorctl::GetOutcome> resValues = p_ctx.api.get(vecKeys);
    if (!resValues.ok()) return receiverFault("ter:Action", "", resValues.error->message);
    // The groups whose mode had no readable value. The empty group is never put in, so a plain
    // field without a value drops out alone.
    std::set<std::string> setModeless;
    for (const Offered& stOffered : vecOffered) {
        const Place stPlace = placeOf(stOffered.field->field);
        if (setModeless.count(stPlace.group)) continue;
        std::optional<std::string> optText;
        // Values are matched by key, not by position, and a key without a value leaves the text
        // empty. The cast for choices brings the value into 0 to UINT32_MAX, the range the table's
        // values are parsed in: -1 is looked up as 4294967295.
        for (const sensorctl::KeyValue& stValue : resValues.value.values) {
            if (stValue.id != stOffered.field->key) continue;
            if (stOffered.field->kind == MapField::Range)
                optText = floatText(toOnvif(*stOffered.field, *stOffered.param, stValue.value));
            else
                optText = choiceName(*stOffered.field, (uint32_t)stValue.value);
        }
        // The mode comes first in its group, so a missing group element means that the mode itself
        // had no text. Once the mode is written the element exists, and a later leaf without text
        // is left out by itself.
        if (!optText) {
            // A group whose mode reads as none of its choices is left out whole.
            if (!stPlace.group.empty() && !settings.child(("tt:" + stPlace.group).c_str()))
                setModeless.insert(stPlace.group);
            continue;
        }
        addText(groupNode(settings, stPlace.group), ("tt:" + stPlace.leaf).c_str(), *optText);
    }
    return {};
}

// Tells what may be set without reading a current value. It walks the same offeredFields as the
// settings do, so a field appears in both replies or, for want of a readable value, in the options
// alone.
std::optional<SoapFault> getOptions(OnvifContext& p_ctx, pugi::xml_node p_request,
                                    pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    pugi::xml_node options =
        p_body.append_child("timg:GetOptionsResponse").append_child("timg:ImagingOptions");
    for (const Offered& stOffered : offeredFields(p_ctx)) {
        pugi::xml_node parent = groupNode(options, placeOf(stOffered.field->field).group);
        const std::string strName = "tt:" + optionName(stOffered.field->field);
        // The bounds told are the table's FloatRange, not the style's own minimum and maximum;
        // fromOnvif converts between the two when a value is set. A choice field repeats its
        // element once for each name offered.
        if (stOffered.field->kind == MapField::Range) {
            addRange(parent, strName.c_str(), stOffered.field->low, stOffered.field->high);
        } else {
            for (const std::string& strChoice : offeredChoices(*stOffered.field, *stOffered.param))
                addText(parent, strName.c_str(), strChoice);
        }
    }
    return {};
}

SoapFault invalidSetting(const std::string& p_strReason) {
    return senderFault("ter:InvalidArgVal", "ter:SettingsInvalid", p_strReason);
}

// Adds exactly one pair on success and none on a fault. Text that is no number and a number
// outside the range end in the same fault, as both leave the value empty.
std::optional<SoapFault> readSetting(const Offered& p_stOffered, pugi::xml_node p_node,
                                     std::vector<std::pair<uint32_t, int64_t>>& p_vecPairs) {
    const MapField& stField = *p_stOffered.field;
    std::optional<int64_t> optValue;
    if (stField.kind == MapField::Range) {
        double dValue = 0;
        if (readFloat(p_node, dValue)) optValue = fromOnvif(stField, *p_stOffered.param, dValue);
        if (!optValue)
            return invalidSetting(stField.field + " \"" + p_node.text().get() +
                                  "\" is not within " + floatText(stField.low) + " to " +
                                  floatText(stField.high));
    } else {
        // Several module values may read as one name, but the name always writes the first of
        // them. A name the table knows and the style does not offer is refused like an unknown
        // one.
        optValue = choiceValue(stField, *p_stOffered.param, p_node.text().get());
        if (!optValue) {
            std::string strList;
            for (const std::string& strChoice : offeredChoices(stField, *p_stOffered.param))
                strList += (strList.empty() ? "" : ", ") + strChoice;
            return invalidSetting(stField.field + " \"" + p_node.text().get() +
                                  "\" is not one of " + strList);
        }
    }
    p_vecPairs.emplace_back(stField.key, *optValue);
    return {};
}

// The result points into the given vector, which must outlive it and not grow meanwhile.
const Offered* findOffered(const std::vector<Offered>& p_vecOffered,
                           const std::string& p_strField) {
    for (const Offered& stOffered : p_vecOffered)
        if (stOffered.field->field == p_strField) return &stOffered;
    return nullptr;
}

// Every element of the settings against the options, before anything is applied.
std::optional<SoapFault> readSettings(OnvifContext& p_ctx, pugi::xml_node p_settings,
                                      std::vector<std::pair<uint32_t, int64_t>>& p_vecPairs) {
    // Works in two passes: the first flattens the XML into dotted names as the table writes them,
    // the second checks each name and reads its value. The pairs come out in the order of the
    // client's elements.
    const std::vector<Offered> vecOffered = offeredFields(p_ctx);
    std::vector<std::pair<std::string, pugi::xml_node>> vecElements;
    for (pugi::xml_node node : p_settings.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string strName = localName(node.name());
        if (namespaceOf(node) != kSchemaNs)
            return invalidSetting("ImagingSettings holds " + strName + " of another namespace");
        // A name that is offered as it stands is a plain field, and its own text is the value. Any
        // other element is taken for a group, its children becoming "Group.Leaf".
        if (findOffered(vecOffered, strName)) {
            vecElements.emplace_back(strName, node);
            continue;
        }
        bool bLeaves = false;
        for (pugi::xml_node leaf : node.children()) {
            if (leaf.type() != pugi::node_element) continue;
            bLeaves = true;
            if (namespaceOf(leaf) != kSchemaNs)
                return invalidSetting(strName + " holds an element of another namespace");
            vecElements.emplace_back(strName + "." + localName(leaf.name()), leaf);
        }
        // An element with no child elements is kept under its own name so that the second pass
        // refuses it; without this an empty group or an unknown field would be passed over in
        // silence and the client told that it was set.
        if (!bLeaves) vecElements.emplace_back(strName, node);
    }
    std::set<std::string> setSeen;
    for (const auto& element : vecElements) {
        const Offered* pOffered = findOffered(vecOffered, element.first);
        if (!pOffered) return invalidSetting(element.first + " is not offered by this camera");
        // The dotted name is what must be unique, so a leaf repeated in a second element of the
        // same group is caught as well. Otherwise two pairs for one key would go to a single
        // apply.
        if (!setSeen.insert(element.first).second)
            return invalidSetting(element.first + " is given twice");
        if (std::optional<SoapFault> optFault = readSetting(*pOffered, element.second, p_vecPairs))
            return optFault;
    }
    return {};
}

// Nothing reaches the module until the token, the flag and every setting have been read; then all
// pairs go in one call to apply.
std::optional<SoapFault> setImagingSettings(OnvifContext& p_ctx, pugi::xml_node p_request,
                                            pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    pugi::xml_node settings = childNs(p_request, kImagingNs, "ImagingSettings");
    if (!settings) return senderFault("ter:InvalidArgVal", "", "ImagingSettings is missing");
    // Clients leave the flag out, and it is to be taken as true when they do.
    bool bPersist = true;
    if (pugi::xml_node persist = childNs(p_request, kImagingNs, "ForcePersistence")) {
        // The four spellings of an XML boolean, compared exactly: "True" or a value with spaces
        // around it is a fault, not a guess.
        const std::string strText = persist.text().get();
        if (strText != "true" && strText != "false" && strText != "1" && strText != "0")
            return senderFault("ter:InvalidArgVal", "", "ForcePersistence is not a boolean");
        bPersist = strText == "true" || strText == "1";
    }
    std::vector<std::pair<uint32_t, int64_t>> vecPairs;
    if (std::optional<SoapFault> optFault = readSettings(p_ctx, settings, vecPairs))
        return optFault;
    std::vector<sensorctl::Pair> vecGiven;
    vecGiven.reserve(vecPairs.size());
    for (const auto& pair : vecPairs)
        vecGiven.push_back({sensorctl::given(pair.first), sensorctl::given(pair.second)});
    const sensorctl::Result<sensorctl::SetOutcome> res = p_ctx.api.apply(vecGiven, bPersist);
    // A value the API's own check refused is the client's; one the ISP refused is ours.
    if (!res.ok())
        return res.error->result == 0 ? invalidSetting(res.error->message)
                                      : receiverFault("ter:Action", "", res.error->message);
    p_body.append_child("timg:SetImagingSettingsResponse");
    return {};
}

std::optional<SoapFault> getServiceCapabilities(OnvifContext& p_ctx, pugi::xml_node,
                                                pugi::xml_node p_body) {
    imagingCapabilities(p_body.append_child("timg:GetServiceCapabilitiesResponse"), p_ctx);
    return {};
}

}  // namespace

// A request without the element reads as an empty token, since pugixml answers for a null node
// with empty text, and it goes through the same comparison as a wrong one.
std::optional<SoapFault> checkSourceToken(pugi::xml_node p_request) {
    const std::string strToken = childNs(p_request, kImagingNs, "VideoSourceToken").text().get();
    if (strToken == kVideoSourceToken) return {};
    return senderFault(
        "ter:InvalidArgVal", "ter:NoSource",
        "no video source \"" + strToken + "\"; this camera has " + kVideoSourceToken);
}

void imagingCapabilities(pugi::xml_node p_parent, const OnvifContext&) {
    pugi::xml_node caps = p_parent.append_child("timg:Capabilities");
    caps.append_attribute("ImageStabilization") = "false";
    caps.append_attribute("Presets") = "false";
}

// Built at the first call and kept for the life of the program, so a caller may hold on to the
// reference. The handlers defined above have internal linkage, and this list is how other files
// reach them.
const std::vector<Operation>& imagingOperations() {
    static const std::vector<Operation> kOps = {
        {"GetServiceCapabilities", true, getServiceCapabilities},
        {"GetImagingSettings", false, getImagingSettings},
        {"SetImagingSettings", false, setImagingSettings},
        {"GetOptions", false, getOptions},
        {"Move", false, focusMove},
        {"Stop", false, focusStop},
        {"GetStatus", false, focusStatus},
        {"GetMoveOptions", false, focusMoveOptions},
    };
    return kOps;
}

}  // namespace onvif
