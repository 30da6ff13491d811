// The commands on presets: export, import, diff. Thin: the presets unit does the work.
#include <fstream>

#include "CommandCall.h"
#include "Session.h"
#include "Presets.h"

namespace sensorctl {

namespace {

std::string schemeList(const std::vector<uint32_t>& p_vecSchemes) {
    std::string strOut;
    for (uint32_t n : p_vecSchemes) strOut += (strOut.empty() ? "" : ", ") + std::to_string(n);
    return strOut;
}

bool isSchemeList(const std::string& p_strWord) {
    return !p_strWord.empty() && p_strWord.find_first_not_of("0123456789,") == std::string::npos;
}

}  // namespace

bool Commands::onController(Call& p_call, const PresetCall& p_fn) {
    std::string strWhy;
    if (m_objApi.onSession([&](Session& p_objSession) {
            const std::shared_ptr<const StyleModel> pStyle = p_objSession.parsedStyle(strWhy);
            return reloadWhen(pStyle && p_fn(p_objSession.controller(), *pStyle), "import");
        })) {
        if (strWhy.empty()) return true;
        p_call.fail(strWhy);
        return false;
    }
    p_call.fail(p_call.name +
                " runs in the process that owns the root, and this one is attached "
                "to another: stop that one first");
    return false;
}

Outcome Commands::exportPreset(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one file");
    presets::Preset stPreset;
    std::string strWhy;
    bool bExported = false;
    if (!onController(p_call, [&](ISensorController& p_objCtrl, const StyleModel& p_objStyle) {
            bExported =
                presets::exportPreset(p_objCtrl, p_objStyle, {p_call.saved}, stPreset, strWhy);
            return false;
        }))
        return Outcome::Failed;
    if (!bExported) return p_call.fail(strWhy);
    const std::string strText = presets::writePreset(stPreset);
    if (p_call.args.empty()) {
        p_call.out << strText;
    } else {
        std::ofstream out(p_call.args[0], std::ios::binary | std::ios::trunc);
        if (!(out << strText) || !out.flush())
            return p_call.fail("cannot write \"" + p_call.args[0] + "\"");
        p_call.out << stPreset.schemes.size() << " schemes exported to " << p_call.args[0] << "\n";
    }
    if (!stPreset.unsaved.empty())
        p_call.err << "export: note: scheme(s) " << schemeList(stPreset.unsaved)
                   << (p_call.saved ? " differ from what is on flash; exported as on flash\n"
                                    : " have unsaved changes, exported as the module holds "
                                      "them (--saved: as on flash)\n");
    return Outcome::Ok;
}

Outcome Commands::importPreset(Call& p_call) {
    // The list of --schemes is the word of digits and commas beside the file.
    presets::ImportOptions stOptions{p_call.dryRun, p_call.force, {}};
    std::vector<std::string> vecFiles;
    for (const std::string& strArg : p_call.args) {
        if (!p_call.schemes || stOptions.schemes || !isSchemeList(strArg)) {
            vecFiles.push_back(strArg);
            continue;
        }
        stOptions.schemes.emplace();
        if (!presets::parseSchemeList(strArg, *stOptions.schemes))
            return p_call.usage("\"" + strArg + "\" is not a list of schemes (0,2)");
    }
    if (p_call.schemes && !stOptions.schemes) return p_call.usage("--schemes needs a LIST");
    if (vecFiles.size() != 1) return p_call.usage("takes one file");
    presets::Preset stPreset;
    std::string strWhy;
    if (!presets::readPresetFile(vecFiles[0], stPreset, strWhy)) return p_call.fail(strWhy);
    presets::ImportResult stResult;
    if (!onController(p_call, [&](ISensorController& p_objCtrl, const StyleModel& p_objStyle) {
            stResult = presets::importPreset(p_objCtrl, p_objStyle, stPreset, stOptions);
            return !stResult.written.empty();
        }))
        return Outcome::Failed;
    for (const std::string& strLine : stResult.skipped) p_call.out << "skipped " << strLine << "\n";
    if (!stResult.ok) return p_call.fail(stResult.why + " (nothing imported)");
    for (const std::string& strLine : stResult.changes) p_call.out << strLine << "\n";
    if (p_call.dryRun)
        p_call.out << "dry run: " << stResult.changes.size() << " change(s), nothing written\n";
    else
        p_call.out << "imported scheme(s) " << schemeList(stResult.written) << "\n";
    return Outcome::Ok;
}

// As diff(1): 0 when nothing differs, 1 when something does, 2 on trouble.
Outcome Commands::diffPreset(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one of FILE, factory, flash");
    presets::DiffOptions stOptions;
    stOptions.all = p_call.all;
    const std::string strOther = p_call.args.empty() ? "flash" : p_call.args[0];
    presets::Preset stPreset;
    if (strOther == "factory") {
        stOptions.source = presets::DiffSource::Factory;
    } else if (strOther == "flash") {
        stOptions.source = presets::DiffSource::Flash;
    } else {
        std::string strWhy;
        if (!presets::readPresetFile(strOther, stPreset, strWhy)) {
            p_call.fail(strWhy);
            return Outcome::Usage;
        }
        stOptions.source = presets::DiffSource::File;
        stOptions.preset = &stPreset;
    }
    presets::DiffResult stResult;
    if (!onController(p_call, [&](ISensorController& p_objCtrl, const StyleModel& p_objStyle) {
            stResult = presets::diffPreset(p_objCtrl, p_objStyle, stOptions);
            return false;
        }))
        return Outcome::Usage;
    if (!stResult.ok) {
        p_call.fail(stResult.why);
        return Outcome::Usage;
    }
    for (const std::string& strLine : stResult.lines) p_call.out << strLine << "\n";
    return stResult.lines.empty() ? Outcome::Ok : Outcome::Failed;
}

}  // namespace sensorctl
