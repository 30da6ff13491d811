// The owner's operations on presets: export, import and diff on its own
// controller, the document given and taken as text.
#include "LocalApiHeld.h"
#include "Presets.h"

namespace sensorctl {

namespace {

// Translates the preset code's result into the API's own type, for failed imports as well as good
// ones.
PresetImport importOf(const presets::Preset& p_stPreset, const presets::ImportResult& p_stResult) {
    PresetImport stOut;
    stOut.product = p_stPreset.product;
    stOut.skipped = p_stResult.skipped;
    stOut.written = p_stResult.written;
    stOut.refused = p_stResult.refused;
    // changed and changes run in parallel: entry i of one describes entry i of the other, so both
    // must keep the same order and length.
    for (size_t i = 0; i < p_stResult.changed.size(); ++i) {
        const presets::ValueChange& stChange = p_stResult.changed[i];
        // A missing earlier value stays missing, which keeps it apart from an earlier value of 0.
        std::optional<int32_t> optBefore;
        if (stChange.before) optBefore = (int32_t)*stChange.before;
        stOut.changes.push_back({stChange.scheme, stChange.key, optBefore, (int32_t)stChange.after,
                                 p_stResult.changes[i]});
    }
    return stOut;
}

}  // namespace

// The session is held only while the values are read. stPreset lives outside that block, so
// turning it into text keeps no other client waiting.
Result<PresetExport> LocalApi::exportPreset(bool p_bSaved) {
    presets::Preset stPreset;
    Reason stWhy;
    {
        Held held(*this);
        // Checked under the hold, since Held has just brought m_pStyle up to date and the export
        // relies on it.
        if (!styleParsed(stWhy)) return refusal<PresetExport>(failure("export", stWhy));
        std::string strWhy;
        if (!presets::exportPreset(m_objSession.controller(), *m_pStyle, {p_bSaved}, stPreset,
                                   strWhy))
            return refusal<PresetExport>(failure("export", said(strWhy)));
    }
    return success(PresetExport{presets::writePreset(stPreset), stPreset.product, stPreset.unsaved,
                                (uint32_t)stPreset.schemes.size()});
}

Result<PresetImport> LocalApi::importPreset(const PresetImportRequest& p_stRequest) {
    presets::Preset stPreset;
    Reason stWhy;
    // Parsing needs no session, so a bad document is turned away before the lock is taken.
    if (!presets::readPreset(p_stRequest.text, stPreset, stWhy)) {
        Result<PresetImport> res = refusal<PresetImport>(failure("import", stWhy));
        // Marks the document itself as refused; the refusal for a style that did not parse does
        // not set this.
        res.value.refused = true;
        return res;
    }
    presets::ImportResult stResult;
    const presets::ImportOptions stOptions{p_stRequest.dryRun, p_stRequest.force,
                                           p_stRequest.schemes};
    {
        Held held(*this);
        if (!styleParsed(stResult.why))
            return refusal<PresetImport>(failure("import", stResult.why));
        stResult = presets::importPreset(m_objSession.controller(), *m_pStyle, stPreset, stOptions);
        // The schemes written changed whole sets of values at once.
        if (!stResult.written.empty()) publish(reloadChange("import"));
    }
    // A failed import returns both the error and the value, so the caller still sees what was
    // written, skipped or changed.
    Result<PresetImport> res = success(importOf(stPreset, stResult));
    if (!stResult.ok) res.error = failure("import", stResult.why);
    return res;
}

// Settles what to compare with before taking the session, so an unknown source or an unreadable
// document never waits for the lock. Only "file" uses the request's text.
Result<std::vector<std::string>> LocalApi::diffPreset(const PresetDiffRequest& p_stRequest) {
    presets::DiffOptions stOptions;
    stOptions.all = p_stRequest.all;
    presets::Preset stPreset;
    if (p_stRequest.against == "factory") {
        stOptions.source = presets::DiffSource::Factory;
    } else if (p_stRequest.against == "flash") {
        stOptions.source = presets::DiffSource::Flash;
    } else if (p_stRequest.against == "file") {
        Reason stWhy;
        if (!presets::readPreset(p_stRequest.text, stPreset, stWhy))
            return refusal<std::vector<std::string>>(failure("diff", stWhy));
        stOptions.source = presets::DiffSource::File;
        // The options keep a pointer to the local stPreset, which is therefore declared at
        // function level to outlive the diff below.
        stOptions.preset = &stPreset;
    } else {
        return refusal<std::vector<std::string>>(
            failure("diff", because(Why::NotASource, {{"against", p_stRequest.against}})));
    }
    presets::DiffResult stResult;
    {
        Held held(*this);
        if (!styleParsed(stResult.why))
            return refusal<std::vector<std::string>>(failure("diff", stResult.why));
        stResult = presets::diffPreset(m_objSession.controller(), *m_pStyle, stOptions);
    }
    if (!stResult.ok) return refusal<std::vector<std::string>>(failure("diff", stResult.why));
    return success(stResult.lines);
}

}  // namespace sensorctl
