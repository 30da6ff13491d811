// The commands on presets: export, import, diff. Thin: the presets unit does the work.
#include <fstream>

#include "CommandCall.h"
#include "Presets.h"

namespace sensorctl {

namespace {

// Carries out the three preset commands: each checks its words, fills a request, calls the API and
// prints what comes back. Files are read and written here, on the client's side, so the API
// receives and returns preset text rather than paths. Results go to out, while errors and the
// export note go to err. Export and import return the usual outcomes, but diff uses them as
// comparison results.
std::string schemeList(const std::vector<uint32_t>& p_vecSchemes) {
    std::string strOut;
    for (uint32_t n : p_vecSchemes) strOut += (strOut.empty() ? "" : ", ") + std::to_string(n);
    return strOut;
}

// Looks only at the characters, so "," passes too; presets::parseSchemeList decides whether the
// word is a valid list.
bool isSchemeList(const std::string& p_strWord) {
    return !p_strWord.empty() && p_strWord.find_first_not_of("0123456789,") == std::string::npos;
}

}  // namespace

Outcome Commands::exportPreset(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one file");
    const Result<PresetExport> res = m_objApi.exportPreset(p_call.saved);
    if (!res.ok()) return p_call.fail(*res.error);
    if (p_call.args.empty()) {
        p_call.out << res.value.text;
    } else {
        // Opened only after the export succeeded, because opening empties an existing file.
        std::ofstream out(p_call.args[0], std::ios::binary | std::ios::trunc);
        // The flush brings out write errors, such as a full disk, before success is reported.
        if (!(out << res.value.text) || !out.flush())
            return p_call.fail("cannot write \"" + p_call.args[0] + "\"");
        p_call.out << res.value.schemes << " schemes exported to " << p_call.args[0] << "\n";
    }
    // The note goes to err so that a preset printed on out stays clean for redirection; the
    // outcome remains Ok.
    if (!res.value.unsaved.empty())
        p_call.err << "export: note: scheme(s) " << schemeList(res.value.unsaved)
                   << (p_call.saved ? " differ from what is on flash; exported as on flash\n"
                                    : " have unsaved changes, exported as the module holds "
                                      "them (--saved: as on flash)\n");
    return Outcome::Ok;
}

Outcome Commands::importPreset(Call& p_call) {
    // The list of --schemes is the word of digits and commas beside the file.
    PresetImportRequest stRequest;
    stRequest.dryRun = p_call.dryRun;
    stRequest.force = p_call.force;
    std::vector<std::string> vecFiles;
    for (const std::string& strArg : p_call.args) {
        // Only the first list-like word is the list: in "import --schemes 0,2 1" the schemes are 0
        // and 2, and the file is named 1.
        if (!p_call.schemes || stRequest.schemes || !isSchemeList(strArg)) {
            vecFiles.push_back(strArg);
            continue;
        }
        // The optional must hold a vector before the parser can fill it; from then on it also
        // marks the list as found.
        stRequest.schemes.emplace();
        if (!presets::parseSchemeList(strArg, *stRequest.schemes))
            return p_call.usage("\"" + strArg + "\" is not a list of schemes (0,2)");
    }
    if (p_call.schemes && !stRequest.schemes) return p_call.usage("--schemes needs a LIST");
    if (vecFiles.size() != 1) return p_call.usage("takes one file");
    std::string strWhy;
    if (!presets::readPresetText(vecFiles[0], stRequest.text, strWhy)) return p_call.fail(strWhy);
    const Result<PresetImport> res = m_objApi.importPreset(stRequest);
    // Printed before the error check, so what was skipped is shown even when the import is
    // refused.
    for (const Reason& stSkipped : res.value.skipped)
        p_call.out << "skipped " << stSkipped.text << "\n";
    if (!res.ok()) return p_call.fail(res.error->message + " (nothing imported)");
    for (const PresetChange& stChange : res.value.changes) p_call.out << stChange.line << "\n";
    if (p_call.dryRun)
        p_call.out << "dry run: " << res.value.changes.size() << " change(s), nothing written\n";
    else
        p_call.out << "imported scheme(s) " << schemeList(res.value.written) << "\n";
    return Outcome::Ok;
}

// As diff(1): 0 when nothing differs, 1 when something does, 2 on trouble.
Outcome Commands::diffPreset(Call& p_call) {
    if (p_call.args.size() > 1) return p_call.usage("takes at most one of FILE, factory, flash");
    PresetDiffRequest stRequest;
    stRequest.all = p_call.all;
    stRequest.against = p_call.args.empty() ? "flash" : p_call.args[0];
    // These two words are reserved; a file with such a name needs a path, as in ./flash.
    if (stRequest.against != "factory" && stRequest.against != "flash") {
        std::string strWhy;
        if (!presets::readPresetText(stRequest.against, stRequest.text, strWhy)) {
            // Called for its message alone: its Failed would be status 1, which here means that
            // something differs.
            p_call.fail(strWhy);
            return Outcome::Usage;
        }
        // The request carries the text just read, and the path gives way to the word "file".
        stRequest.against = "file";
    }
    const Result<std::vector<std::string>> res = m_objApi.diffPreset(stRequest);
    if (!res.ok()) {
        p_call.fail(*res.error);
        return Outcome::Usage;
    }
    for (const std::string& strLine : res.value) p_call.out << strLine << "\n";
    return res.value.empty() ? Outcome::Ok : Outcome::Failed;
}

}  // namespace sensorctl
