/*
 * Writes a preset's schemes to the camera, all of them or none. plan first turns the preset into
 * checked key and value rows without touching the camera. importPreset then reads the old rows,
 * saves the scheme files, writes the journal, and only after that changes anything. Removing the
 * journal completes the import; until then a failure puts memory and files back, and after a cut
 * recoverImport can restore the files from the journal.
 */
#include <algorithm>

#include "ISensorController.h"
#include "Presets.h"
#include "SchemeWindow.h"
#include "StyleText.h"
#include "sensor.h"

namespace sensorctl::presets {

namespace {

// One scheme's checked work: the pairs hold only keys this camera knows, with their values already
// converted.
struct Plan {
    uint32_t scheme = 0;
    Row pairs;
};

// Applies a row through the module's typed single-key operation; 0, or the
// key the module refused, negated, as its text list operation answers.
int applyRow(ISensorController& p_objCtrl, const Row& p_vecRow) {
    // Stops at the first refusal, and the pairs before it stay set in the module. Undoing them is
    // left to importPreset.
    for (const KeyVal& stPair : p_vecRow) {
        const int nResult = p_objCtrl.setParameter((int)stPair.key, (int)stPair.value, true);
        if (nResult != 0) return nResult;
    }
    return 0;
}

// The window by the host's rule: flush's check, and minutes within their hour.
bool checkWindow(const Window& p_stWin, Reason& p_stWhy) {
    const WindowTimes stTimes{p_stWin.startHour, p_stWin.startMinute, p_stWin.endHour,
                              p_stWin.endMinute};
    const WindowFault eFault = windowFault(stTimes);
    if (eFault == WindowFault::None) return true;
    p_stWhy = because(Why::PresetWindow, {{"window", windowText(stTimes)}}, faultReason(eFault));
    return false;
}

// Fills the plan for one scheme. A key this camera does not have, or has as something else, is
// noted as skipped; a bad window or value fails the whole import.
bool planScheme(const StyleModel& p_objStyle, const PresetScheme& p_stScheme, Plan& p_stPlan,
                ImportResult& p_stResult) {
    const std::string strScheme = std::to_string(p_stScheme.scheme);
    Reason stWhy;
    if (!checkWindow(p_stScheme.window, stWhy)) {
        p_stResult.why = because(Why::InScheme, {{"scheme", strScheme}}, stWhy);
        return false;
    }
    std::vector<PresetValue> vecValues;
    // The window's pairs go through the same lookup and value checks as the rest. They carry no
    // name, so keyLabel supplies one for messages.
    for (const KeyVal& stPair : schemeKeys(p_stScheme))
        vecValues.push_back({stPair.key, "", stPair.value, {}});
    for (const PresetValue& stValue : p_stScheme.values) {
        // The window has its own fields in a preset. Accepting its keys here as well would allow
        // two values for one key and get round checkWindow.
        if (isSchemeKey(stValue.id)) {
            p_stResult.why = because(Why::WindowKey,
                                     {{"scheme", strScheme}, {"key", std::to_string(stValue.id)}});
            return false;
        }
        vecValues.push_back(stValue);
    }
    p_stPlan.scheme = p_stScheme.scheme;
    for (const PresetValue& stValue : vecValues) {
        const StyleParam* pParam = p_objStyle.find(stValue.id);
        // The preset's own name is preferred, since this camera may not know the key: name "Gain"
        // with id 12 reads "Gain (12)".
        const std::string strKey = stValue.name.empty()
                                       ? keyLabel(p_objStyle, stValue.id)
                                       : stValue.name + " (" + std::to_string(stValue.id) + ")";
        if (!pParam) {
            p_stResult.skipped.push_back(
                because(Why::SkipNotHere,
                        {{"scheme", std::to_string(p_stScheme.scheme)}, {"key", strKey}}));
            continue;
        }
        if (!sameKey(*pParam, stValue)) {
            p_stResult.skipped.push_back(
                because(Why::SkipOtherKey, {{"scheme", std::to_string(p_stScheme.scheme)},
                                            {"key", strKey},
                                            {"id", std::to_string(stValue.id)},
                                            {"name", pParam->name}}));
            continue;
        }
        uint32_t nValue = 0;
        if (!readValue(*pParam, stValue, nValue, stWhy)) {
            p_stResult.why =
                because(Why::InSchemeKey,
                        {{"scheme", std::to_string(p_stScheme.scheme)}, {"key", strKey}}, stWhy);
            return false;
        }
        p_stPlan.pairs.push_back({stValue.id, nValue});
    }
    return true;
}

bool plan(const StyleModel& p_objStyle, const Preset& p_stPreset, const ImportOptions& p_stOptions,
          std::vector<Plan>& p_vecPlans, ImportResult& p_stResult) {
    // Key meanings belong to a device type, so a preset from another type needs force. Even then
    // sameKey still weeds out single keys.
    if (p_stPreset.deviceType != g_stSysConf.nDeviceType && !p_stOptions.force) {
        p_stResult.why =
            because(Why::OtherDevice, {{"preset", deviceTypeName(p_stPreset.deviceType)},
                                       {"camera", deviceTypeName(g_stSysConf.nDeviceType)}});
        return false;
    }
    // Every scheme asked for must be in the preset, checked before any is planned, so a mistyped
    // number does not give a partial import.
    if (p_stOptions.schemes)
        for (uint32_t nScheme : *p_stOptions.schemes)
            if (std::none_of(p_stPreset.schemes.begin(), p_stPreset.schemes.end(),
                             [&](const PresetScheme& s) { return s.scheme == nScheme; })) {
                p_stResult.why =
                    because(Why::SchemeNotInPreset, {{"scheme", std::to_string(nScheme)}});
                return false;
            }
    for (const PresetScheme& stScheme : p_stPreset.schemes) {
        // Without a list the fallback names this very scheme, so the search below finds it.
        // value_or returns a temporary, which the const reference keeps alive for the loop's body.
        const std::vector<uint32_t>& vecNamed =
            p_stOptions.schemes.value_or(std::vector<uint32_t>{stScheme.scheme});
        if (std::find(vecNamed.begin(), vecNamed.end(), stScheme.scheme) == vecNamed.end())
            continue;
        // With 4 schemes the valid numbers are 0 to 3, and 4 is the factory set, so anything from
        // 4 up is skipped.
        if (stScheme.scheme >= schemeSum()) {
            p_stResult.skipped.push_back(
                because(Why::SkipScheme, {{"scheme", std::to_string(stScheme.scheme)},
                                          {"count", std::to_string(schemeSum())}}));
            continue;
        }
        Plan stPlan;
        if (!planScheme(p_objStyle, stScheme, stPlan, p_stResult)) return false;
        p_vecPlans.push_back(std::move(stPlan));
    }
    return true;
}

// Applies and flushes each planned scheme; false at the first step that fails.
bool apply(ISensorController& p_objCtrl, const std::vector<Plan>& p_vecPlans,
           ImportResult& p_stResult) {
    for (const Plan& stPlan : p_vecPlans) {
        const std::string strScheme = std::to_string(stPlan.scheme);
        // Selects the scheme that the following setParameter and flush calls work on, so it has to
        // come first.
        p_objCtrl.setParamScheme((int)stPlan.scheme);
        const int nApplied = applyRow(p_objCtrl, stPlan.pairs);
        // The refused key comes back negated: -42 names key 42.
        if (nApplied != 0) {
            p_stResult.why = because(Why::ModuleRefusedKey,
                                     {{"scheme", strScheme}, {"key", std::to_string(-nApplied)}});
            return false;
        }
        const int nFlushed = p_objCtrl.flush();
        if (nFlushed != 0) {
            p_stResult.why = because(Why::SchemeNotWritten,
                                     {{"scheme", strScheme}, {"result", std::to_string(nFlushed)}});
            return false;
        }
        p_stResult.written.push_back(stPlan.scheme);
    }
    return true;
}

}  // namespace

bool parseSchemeList(const std::string& p_strText, std::vector<uint32_t>& p_vecSchemes) {
    std::vector<uint32_t> vecSchemes;
    size_t nPos = 0;
    // The <= gives a trailing comma one more, empty part: "1," reaches position 2 of 2 and is
    // refused there, as is an empty text. "1,3" ends with the position at 4.
    while (nPos <= p_strText.size()) {
        const size_t nComma = std::min(p_strText.find(',', nPos), p_strText.size());
        const std::string strPart = p_strText.substr(nPos, nComma - nPos);
        // Three digits at most, and digits only, so stoul can neither throw nor overflow.
        if (strPart.empty() || strPart.size() > 3 ||
            strPart.find_first_not_of("0123456789") != std::string::npos)
            return false;
        vecSchemes.push_back((uint32_t)std::stoul(strPart));
        nPos = nComma + 1;
    }
    p_vecSchemes = std::move(vecSchemes);
    return true;
}

ImportResult importPreset(ISensorController& p_objCtrl, const StyleModel& p_objStyle,
                          const Preset& p_stPreset, const ImportOptions& p_stOptions) {
    ImportResult stResult;
    std::vector<Plan> vecPlans;
    // A refusal here comes before the hold, so the camera has not even switched schemes.
    if (!plan(p_objStyle, p_stPreset, p_stOptions, vecPlans, stResult)) {
        stResult.refused = true;
        return stResult;
    }

    SchemeHold objHold(p_objCtrl);
    std::vector<Row> vecOld;
    std::vector<uint32_t> vecSchemes;
    for (const Plan& stPlan : vecPlans) {
        // vecOld, vecSchemes and vecPlans run in step; the rollback pairs plan i with old row i.
        vecOld.push_back(objHold.row((int)stPlan.scheme));
        vecSchemes.push_back(stPlan.scheme);
        for (const KeyVal& stPair : stPlan.pairs) {
            const std::optional<uint32_t> optOld = valueOf(vecOld.back(), stPair.key);
            // Equal values are left out of the report only; they stay in the plan and are set
            // again.
            if (optOld == stPair.value) continue;
            stResult.changed.push_back({stPlan.scheme, stPair.key, optOld, stPair.value});
            stResult.changes.push_back(
                "scheme " + std::to_string(stPlan.scheme) + " " + keyLabel(p_objStyle, stPair.key) +
                ": " + (optOld ? valueText(p_objStyle, stPair.key, *optOld) : std::string("-")) +
                " -> " + valueText(p_objStyle, stPair.key, stPair.value));
        }
    }
    // What stands at the journal's name refuses a dry run as it refuses the import.
    const JournalLook stLook = lookAtJournal();
    if (stLook.state == JournalState::Foreign) {
        stResult.refused = true;
        stResult.why = journalBlocker(stLook);
        return stResult;
    }
    // A dry run ends with the changes listed and nothing set, though reading the rows did select
    // each scheme in turn.
    if (p_stOptions.dryRun) {
        stResult.ok = true;
        return stResult;
    }
    Reason stWhy;
    // An earlier import's journal must be settled first: its files would otherwise be saved below
    // as if they were the good state.
    if (!clearForWrite({}, stWhy)) {
        stResult.why = because(Why::NothingChanged, {}, stWhy);
        return stResult;
    }
    // The order from here matters: copies, then the journal, then the first change. A cut at any
    // later point finds the old files already recorded.
    std::vector<SavedFile> vecSaved;
    if (!saveSchemeFiles(vecSchemes, vecSaved)) {
        stResult.why = because(Why::NotKept);
        return stResult;
    }
    if (!writeJournal(vecSaved, stWhy)) {
        // Ours only: writeJournal never replaces what stood there.
        if (lookAtJournal().state == JournalState::Ours) removeJournal();
        stResult.why = because(Why::NothingChanged, {}, stWhy);
        return stResult;
    }
    // While the journal stands, the next start rolls the import back. So failing to remove it
    // counts as a failed import, even when every scheme was written.
    if (apply(p_objCtrl, vecPlans, stResult) && removeJournal()) {
        stResult.ok = true;
        return stResult;
    }
    // An empty reason means that apply succeeded and only the journal's removal failed.
    if (stResult.why.text.empty()) stResult.why = because(Why::JournalNotRemoved);
    // All or nothing: the schemes in memory and on flash go back as they were.
    stResult.written.clear();
    // Memory goes back first, from the rows read before the change; no flush follows, because the
    // files are restored from their own saved bytes.
    for (size_t i = 0; i < vecPlans.size(); ++i) {
        p_objCtrl.setParamScheme((int)vecPlans[i].scheme);
        applyRow(p_objCtrl, vecOld[i]);
    }
    std::string strWhy;
    const bool bRestored = restoreSchemeFiles(vecSaved, strWhy);
    // The journal goes only after all files are back. If one is not, it stays and the next start
    // tries again.
    if (bRestored && removeJournal())
        stResult.why = because(Why::AllBack, {}, stResult.why);
    else if (bRestored)
        stResult.why = because(Why::BackButJournal, {}, stResult.why);
    else
        stResult.why = because(Why::NotBackYet, {{"detail", strWhy}}, stResult.why);
    return stResult;
}

}  // namespace sensorctl::presets
